#!/usr/bin/env bash
# End-to-end tests of KESTRELON_HOTKEY: a pop-up key of the user's own pops the shell up over a
# plain sh and over less, never reaches the child, is refused with the bell while the guard
# runs, and works on the Linux console's terminal type; Ctrl+Ins keeps working beside it. A
# value that is not taken ends the run with status 2 and its message; the X run ignores it.
#
# KESTRELON=build/kestrelon tests/e2e/popup_key_test.sh

. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/resident_lib.sh"

# The line typed into cat -v, echoed and then written back by cat.
typed_and_written() { [ "$(screen_text | grep -cxF typed)" = 2 ]; }

test_f12_pops_up_over_sh_and_never_reaches_the_child() {
    POPUP_KEY=F12
    start_resident KESTRELON_HOTKEY=F12
    has_line "Pop-up key: F12"
    # cat -v shows every byte it is given: F12 would show as ^[[24~.
    keys 'cat -v' Enter
    wait_for 'cat -v'
    local before
    before=$(screen_text)
    pop_up_again_until_it_comes
    keys Escape
    wait_until screen_is "$before"
    keys -l 'typed'
    keys Enter
    wait_until typed_and_written
    absent '^['
    keys C-d
    wait_until at_prompt
    # Ctrl+Ins still pops up, where the terminal sends it.
    before=$(screen_text)
    keys C-IC
    wait_for "$SHELL_UP"
    keys Escape
    wait_until screen_is "$before"
}

test_f12_pops_up_over_less_and_esc_gives_it_back() {
    POPUP_KEY=F12
    seq 1 100 >"$WORK/numbers.txt"
    start_resident KESTRELON_HOTKEY=F12
    keys "less $WORK/numbers.txt" Enter
    wait_for "numbers.txt"
    local before
    before=$(screen_text)
    pop_up_again_until_it_comes
    keys Escape
    wait_until screen_is "$before"
    # less takes keys again.
    keys G
    wait_for "(END)"
    keys q
    wait_until at_prompt
}

# A program's start arms the activation guard: F12 pressed at once over it is refused with the
# bell, as Ctrl+Ins is. The resident program learns of the start once the program's output has
# been quiet for a moment (100 ms); a press before that is held until the guard is over and then
# pops up, so the press comes a little after the program's screen, inside the guard's span
# (under a second). It can still come too early or too late on a busy machine, so the program
# is started again until one press has been refused.
test_a_refused_f12_still_beeps() {
    POPUP_KEY=F12
    seq 1 100 >"$WORK/numbers.txt"
    start_resident KESTRELON_HOTKEY=F12
    local attempt
    for attempt in $(seq 1 20); do
        keys "less $WORK/numbers.txt" Enter
        wait_for "numbers.txt"
        sleep 0.3
        keys F12
        wait_until eval 'test -e "$WORK/bell" || screen_text | grep -qF "$SHELL_UP"'
        if [ -e "$WORK/bell" ]; then
            # The refusal left no request behind: the next press pops up.
            absent "$SHELL_UP"
            pop_up_again_until_it_comes
            keys Escape
            wait_for "numbers.txt"
            return 0
        fi
        keys Escape
        wait_until absent "$SHELL_UP"
        keys q
        wait_until at_prompt
    done
    echo "no press of F12 was refused in $attempt starts of less" >&2
    return 1
}

test_ctrl_bracket_on_the_linux_console_terminal_type() {
    POPUP_KEY='C-]'
    E2E_TERM=linux start_resident 'KESTRELON_HOTKEY=C-]'
    has_line "Pop-up key: C-]"
    keys -l 'echo "[$(cat -v)]"'
    keys Enter
    keys -l 'before'
    wait_until has_line before
    local before
    before=$(screen_text)
    pop_up_again_until_it_comes
    keys Escape
    wait_until screen_is "$before"
    keys C-d C-d
    wait_for '[before]'
    # Ctrl+] (^]) never reached cat.
    absent '^]'
}

# kestrelon with KESTRELON_HOTKEY=VALUE and no terminal: the settings are checked first.
refused_with() {
    local value=$1 message=$2 status=0
    KESTRELON_HOTKEY=$value "$KESTRELON" </dev/null >"$WORK/out" 2>"$WORK/err" || status=$?
    expect_eq "$status" 2
    expect_eq "$(cat "$WORK/err")" "kestrelon: KESTRELON_HOTKEY is '$value'$message"
}

test_refused_and_unknown_values_end_with_status_2_and_their_message() {
    local takes="it takes F11, F12, C-Space, C-], C-\\, C-^, M- and a letter or digit, or C-Ins"
    local value
    for value in C-c C-d C-z Enter C-m Tab C-i Esc 'C-[' k; do
        refused_with "$value" ", a key the programs in the shell need; $takes"
    done
    refused_with M-O ", which begins the terminal's own key sequences; $takes"
    for value in F13 Ctrl+Ins 'M-#'; do
        refused_with "$value" "; $takes"
    done
}

test_the_x_run_ignores_the_setting_and_help_names_it() {
    start_pane "$WORK" "$(kestrelon_command "KESTRELON_HOTKEY=C-c $KESTRELON_ENV $KESTRELON X")"
    wait_for "$PAGE_READY"
    keys Escape
    wait_until kestrelon_exited
    expect_eq "$(exit_status)" 0
    "$KESTRELON" --help | grep -q '^  KESTRELON_HOTKEY '
}

run_tests
