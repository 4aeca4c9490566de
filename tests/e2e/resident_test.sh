#!/usr/bin/env bash
# End-to-end tests of the resident mode: kestrelon runs a plain sh (no rc files, the prompt
# "$ ") in a tmux pane. The pop-up over the child and its screen painted back, output made
# while the shell is up, the wait for a busy program, the EXIT path typed into the shell as a
# cd, a second copy refused with the beep, the child's exit status, a full-screen program, and
# the page shown whole over a child that left a control string open or margins set.
#
# KESTRELON=build/kestrelon tests/e2e/resident_test.sh

. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/resident_lib.sh"

screen_is() { [ "$(screen_text "${@:2}")" = "$1" ]; }
# The screen with its attributes, in one form: tmux puts an attribute change at the end of one
# line or the start of the next depending on which cells were ever written, so changes at a
# line's end move to the next line's start.
styled_screen() {
    screen_text -e | perl -0pe 's/((?:\e\[[0-9;]*m)+)\n/\n$1/g; s/(?:\e\[[0-9;]*m)+\z//'
}
styled_screen_is() { [ "$(styled_screen)" = "$1" ]; }
pathnames_closed() { ! screen_text | grep -q PATHNAMES; }

test_popup_puts_the_screen_back_and_the_child_still_answers() {
    start_resident
    keys 'echo hello' Enter
    wait_until has_line hello
    wait_until at_prompt
    local before
    before=$(screen_text)
    pop_up
    keys Escape
    wait_until screen_is "$before"
    keys 'echo again' Enter
    wait_until has_line again
    no_bell
}

test_output_made_while_the_shell_is_up_shows_after_esc() {
    start_resident
    keys "(sleep 2; echo BACK''GROUND; touch $WORK/printed) &" Enter
    wait_until at_prompt
    pop_up
    wait_until test -e "$WORK/printed"
    ! screen_text | grep -q BACKGROUND
    keys Escape
    wait_for BACKGROUND
}

test_popup_waits_until_a_busy_program_ends() {
    start_resident
    keys "sleep 2; touch $WORK/slept" Enter
    keys C-IC
    wait_for "$SHELL_UP"
    # The pop-up came only once the program had ended, and without a refusal.
    test -e "$WORK/slept"
    no_bell
    keys Escape
    wait_until at_prompt
}

test_new_exit_path_becomes_the_childs_directory() {
    mkdir -p "$WORK/target"
    start_resident "KESTRELON_DRIVES=C=$WORK"
    pop_up
    keys F3
    wait_for PATHNAMES
    # Typing replaces the EXIT path from its start; Enter takes it; Esc on the CURRENT line
    # finishes.
    keys -l 'C:\TARGET'
    keys Enter Escape
    wait_until pathnames_closed
    keys Escape
    wait_until at_prompt
    keys pwd Enter
    wait_until has_line "$WORK/target"
}

test_exit_path_is_not_typed_over_a_half_typed_line() {
    mkdir -p "$WORK/target"
    start_resident "KESTRELON_DRIVES=C=$WORK"
    keys 'echo kept'
    pop_up
    keys F3
    wait_for PATHNAMES
    keys -l 'C:\TARGET'
    keys Enter Escape
    wait_until pathnames_closed
    keys Escape
    wait_until has_line '$ echo kept'
    keys '; pwd' Enter
    wait_until has_line kept
    wait_until has_line "$WORK"
}

test_second_copy_inside_beeps_and_returns() {
    start_resident
    keys "$KESTRELON; echo \"status=\$?\"" Enter
    wait_until has_line status=0
    wait_until test -e "$WORK/bell"
    # The first copy still works, once the guard armed by the second one's end has run out.
    pop_up_again_until_it_comes
    keys Escape
    wait_until at_prompt
}

test_exit_ends_with_the_childs_status_and_a_sane_terminal() {
    start_resident -- "sh -c '$KESTRELON; echo status=\$?; stty -a; read line'"
    keys 'vi' Enter
    wait_for '~'
    keys ':q!' Enter
    wait_until at_prompt
    keys 'exit 7' Enter
    wait_until has_line status=7
    screen_text | grep -q -- ' icanon'
    screen_text | grep -q -- ' echo '
    expect_eq "$(tmx display-message -p -t e2e '#{alternate_on} #{cursor_flag}')" "0 1"
}

test_full_screen_program_comes_back_whole() {
    {
        printf '\033[1;31mred words\033[m and \033[44;33mblue ground\033[m\n'
        printf 'wide \xe6\xbc\xa2\xe5\xad\x97 and line \xe2\x94\x80\xe2\x94\x80\n'
    } >"$WORK/colours.txt"
    start_resident
    keys "less -R $WORK/colours.txt" Enter
    wait_for "(END)"
    local before
    before=$(styled_screen)
    # less has just started: the guard its start armed may refuse the first press.
    pop_up_again_until_it_comes
    keys Escape
    wait_until styled_screen_is "$before"
    keys q
    wait_until at_prompt
}

test_child_output_reaches_the_terminal_unchanged() {
    # What kestrelon writes to its terminal, as script(1) records it: each line ends in the one
    # CR LF that the child's own terminal made of its LF, not in a second CR. The child ends,
    # and with it kestrelon and script(1).
    printf '%s\n' "printf 'LINE1\\nLINE2\\n'" 'echo "END""MARK"' >"$WORK/child.sh"
    E2E_ENV="$CHILD_ENV" start_pane "$WORK" \
        "script -q -f -E never --log-out $WORK/typescript -c '$KESTRELON -- sh $WORK/child.sh'"
    wait_until grep -q ENDMARK "$WORK/typescript"
    wait_until pane_dead
    grep -q $'LINE1\r$' "$WORK/typescript"
    grep -q $'^LINE2\r$' "$WORK/typescript"
    if grep -q $'\r\r' "$WORK/typescript"; then
        echo "a doubled carriage return:" >&2
        od -c "$WORK/typescript" | head -n 20 >&2
        return 1
    fi
}

# The pop-up's page is on the screen whole: its frame from row 1, every file row, the command
# bar and the status line in their rows.
popup_whole() {
    local screen
    screen=$(screen_text)
    sed -n 2p <<<"$screen" | grep -q '^  ╒═' &&
        [ "$(sed -n '5,21p' <<<"$screen" | grep -c '^  │.*│ *$')" = 17 ] &&
        sed -n 22p <<<"$screen" | grep -q '^  ├─' &&
        sed -n 23p <<<"$screen" | grep -q 'Copy  Dir  Erase' &&
        sed -n 25p <<<"$screen" | grep -qF "Kestrelon - $SHELL_UP for help"
}

# child_leaves STATE: the command that runs a child which prints STATE (printf's format),
# waits for a line and then writes lines that scroll; the command is the same for every STATE.
child_leaves() {
    printf '%s\n' "printf 'before\\n$1'; read line" \
        "printf 'AFTER\\033[15;1H\\nSCROLLED\\n\\n\\n\\nEND''MARK'; read line" >"$WORK/child.sh"
    echo "sh $WORK/child.sh"
}

# popup_over STATE: Ctrl+Ins over a child that left STATE; the page must show whole and Esc give
# back every cell; then the child's line, up to its last output.
popup_over() {
    local before
    start_resident
    keys -l "$(child_leaves "$1")"
    keys Enter
    wait_for before
    wait_settled
    before=$(pane_cells)
    pop_up_again_until_it_comes
    wait_until popup_whole
    keys Escape
    wait_cells "$before"
    keys Enter
    wait_for ENDMARK
    wait_settled
}

# A control string left open would swallow the page (tmux passes CAN into a DCS): it is ended,
# and what the child writes next shows.
test_popup_shows_over_a_control_string_left_open() {
    popup_over '\033P1;2|'
}

# Margins and origin mode would scroll the page's rows away or move them: the page shows whole,
# and afterwards the child's output goes where it would have gone without the pop-up.
test_popup_shows_whole_over_margins_and_gives_them_back() {
    local state after_popup
    for state in '\033[5;15r' '\033[5;15r\033[?6h' '\033[1;24r'; do
        popup_over "$state"
        after_popup=$(pane_cells)
        start_resident
        keys -l "$(child_leaves "$state")"
        keys Enter
        wait_for before
        wait_settled
        keys Enter
        wait_for ENDMARK
        wait_cells "$after_popup"
    done
}

# E2E_ONLY=word runs only the tests whose names hold it.
for name in $(declare -F | awk '{print $3}' | grep '^test_'); do
    [[ $name == *"${E2E_ONLY:-}"* ]] || unset -f "$name"
done
run_tests
