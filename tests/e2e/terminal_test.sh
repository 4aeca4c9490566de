#!/usr/bin/env bash
# The real terminal around the program: put back as it was on Esc and on SIGTERM, the page
# without colour under NO_COLOR and in exact colours under COLORTERM=truecolor, the notice of
# a terminal too small, the refusal of TERM=dumb or of no terminal, the keys under each
# terminal type, and the host's own options.
. "$(dirname "$0")/lib.sh"

HERE=$DRIVE/here
make_files "$HERE" one two

# In the shell: the terminal's settings before, kestrelon X, its status and the settings after.
# Each marker is typed with an empty quote inside it, so that only the output shows it whole.
run_kestrelon_from_shell() {
    start_shell "$HERE"
    shell_run "stty -a >$WORK/before; echo before-''marker"
    wait_for "before-marker"
    shell_run "kestrelon X; echo status=\$?; stty -a >$WORK/after; echo after-''marker"
    wait_for "$PAGE_READY"
}

test_esc_returns_to_the_shell_with_the_terminal_as_before() {
    run_kestrelon_from_shell
    keys Escape
    wait_for "after-marker"
    # The shell's own screen is back (the page was on the alternate screen).
    screen_text | grep -q "^${PROMPT}stty -a"
    screen_text | grep -qx "status=0"
    if screen_text | grep -q "Kestrelon"; then
        return 1
    fi
    expect_eq "$(cat "$WORK/after")" "$(cat "$WORK/before")"
}

test_sigterm_ends_with_the_terminal_sane() {
    run_kestrelon_from_shell
    kill -TERM "$(child_of "$(pane_pid)")"
    wait_for "after-marker"
    screen_text | grep -qx "status=143"
    expect_eq "$(cat "$WORK/after")" "$(cat "$WORK/before")"
    # The shell reads lines and echoes again.
    shell_run "echo echoed-''back"
    wait_for "echoed-back"
}

# Far more keys than the Dir field holds, typed ahead, each one past the field refused with a
# tone: the tones of the burst do not add up, so the Esc after them closes the prompt at once
# and the page takes the next key.
test_a_burst_of_refused_keys_does_not_hold_up_the_keys_after_it() {
    start_kestrelon "$HERE"
    keys d
    wait_until dir_prompt_open
    keys -l "$(head -c 1000 /dev/zero | tr '\0' A)"
    keys Escape
    wait_until dir_prompt_closed
    keys d
    wait_until dir_prompt_open
    keys Escape
    wait_until dir_prompt_closed
}

test_no_color_and_the_monochrome_adapter_show_no_colours() {
    local setting
    for setting in NO_COLOR=1 KESTRELON_ADAPTER=mono; do
        E2E_ENV="$setting COLORTERM=truecolor" start_kestrelon "$HERE"
        if screen_colours | grep -qE $'\e\\[([0-9;]*;)?(3[0-8]|4[0-8]|9[0-7]|10[0-7])(;[0-9;]*)?m'; then
            echo "colour codes with $setting" >&2
            return 1
        fi
        # The cursor bar still shows, in reverse video.
        row_colours 4 | grep -qE $'\e\\[([0-9]+;)*7m'
        row 4 | grep -q '│ \.  .*│ ONE '
    done
}

test_colorterm_truecolor_gives_the_exact_adapter_colours() {
    E2E_ENV="COLORTERM=truecolor" start_kestrelon "$HERE"
    # The list's frame: light grey (AAh) on blue (AAh) as the colour adapter draws them.
    row_colours 3 | grep -qF $'\e[38;2;170;170;170m\e[48;2;0;0;170m'
}

test_a_small_terminal_gets_a_notice_until_it_is_resized() {
    start_kestrelon "$HERE"
    tmx resize-window -t e2e -x 70 -y 20
    wait_for "Kestrelon needs a terminal of at least 80x25 (now 70x20)"
    # Keys other than Esc wait for the page to be seen: this + marks nothing.
    keys Right +
    tmx resize-window -t e2e -x 80 -y 25
    wait_for "$PAGE_READY"
    row 4 | grep -q '│ \.  .*│ ONE '
    keys Right +
    wait_row 4 '│\+ONE'
}

test_keys_work_under_each_terminal_type() {
    local term
    for term in xterm-256color screen tmux-256color linux; do
        E2E_TERM=$term start_kestrelon "$HERE"
        keys Right
        wait_info "ONE March 5, 2024 2:07 pm phsvdA 0"
        keys F10
        wait_for "FUNCTION DEFINITIONS"
        keys Escape
        wait_until sh -c "! tmux -L '$SOCKET' capture-pane -p -t e2e | grep -qF 'FUNCTION DEFINITIONS'"
        keys End
        wait_info "TWO March 5, 2024 2:07 pm phsvdA 0"
        keys Escape
        wait_until kestrelon_exited
        expect_eq "$(exit_status)" 0
    done
}

test_dumb_or_missing_terminal_is_refused_with_status_2() {
    local status=0 message
    message=$(TERM=dumb "$KESTRELON" X 2>&1 </dev/null) || status=$?
    expect_eq "$status" 2
    echo "$message" | grep -q '"dumb"'
    status=0
    message=$(env -u TERM "$KESTRELON" X 2>&1 </dev/null) || status=$?
    expect_eq "$status" 2
    echo "$message" | grep -q 'TERM is not set'
    status=0
    message=$(TERM=xterm "$KESTRELON" X 2>&1 </dev/null) || status=$?
    expect_eq "$status" 2
    echo "$message" | grep -q 'must be a terminal'
}

test_help_version_and_unknown_options() {
    "$KESTRELON" --help | head -n 1 | grep -q '^Usage: kestrelon '
    "$KESTRELON" --help | grep -q 'KESTRELON_EXIT_PATH_FILE'
    "$KESTRELON" --version | grep -qx 'kestrelon [0-9][0-9.]*'
    # --help wins over the terminal check and over switches.
    TERM=dumb "$KESTRELON" X --help </dev/null >/dev/null
    local status=0 message
    message=$("$KESTRELON" --drive=C 2>&1) || status=$?
    expect_eq "$status" 2
    echo "$message" | grep -q "unknown option '--drive=C'"
    # A bad setting is refused with its variable named, in both modes.
    local words
    for words in X ""; do
        status=0
        message=$(KESTRELON_DRIVES=C:/tmp "$KESTRELON" $words 2>&1 </dev/null) || status=$?
        expect_eq "$status" 2
        echo "$message" | grep -q "^kestrelon: KESTRELON_DRIVES: 'C:/tmp' is not a drive letter"
    done
}

run_tests
