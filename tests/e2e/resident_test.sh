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
    # The job writes once the shell is up: its line, then more than a pty holds (carriage
    # returns, which change nothing on the screen). Once it has ended, Kestrelon has read the
    # line.
    mkdir "$WORK/job"
    mkfifo "$WORK/job/up"
    keys "(read up <$WORK/job/up; echo BACK''GROUND; head -c 262144 /dev/zero | tr '\0' '\r'; touch $WORK/printed) &" Enter
    wait_until at_prompt
    pop_up
    timeout "$WAIT_LIMIT_SECONDS" sh -c "echo >'$WORK/job/up'"
    wait_until test -e "$WORK/printed"
    # A window drawn after that: what Kestrelon sent the terminal before it has arrived.
    keys F3
    wait_for PATHNAMES
    absent BACKGROUND
    keys Escape
    wait_until pathnames_closed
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

# popup_over_pager COMMAND TEXT: COMMAND shows TEXT in a pager that is not the first process of
# its group; the shell comes over it and Esc gives the pager back, which still takes keys.
popup_over_pager() {
    start_resident
    keys "$1" Enter
    wait_for "$2"
    local before
    before=$(screen_text)
    # The program has just started: the guard its start armed may refuse the first press.
    pop_up_again_until_it_comes
    keys Escape
    wait_until screen_is "$before"
    keys q
    wait_until at_prompt
}

test_popup_over_a_pager_that_its_program_waits_for() {
    # man waits for its pager; a page of its own, so that the test needs no installed pages.
    mkdir -p "$WORK/man/man1"
    {
        printf '.TH KESTRELTEST 1\n.SH NAME\nkestreltest \\- a page for the test\n.SH DESCRIPTION\n'
        printf 'Line %d of the page.\n.br\n' $(seq 1 60)
    } >"$WORK/man/man1/kestreltest.1"
    popup_over_pager "MANPATH=$WORK/man PAGER=less man kestreltest" "a page for the test"
}

test_popup_over_a_pager_at_the_end_of_a_pipeline() {
    # ls is blocked writing into the pipe that less reads only as far as it shows.
    popup_over_pager "ls -la /usr/bin | less" "total "
}

test_popup_over_git_log_with_its_pager() {
    # git waits for its pager (less, with git's own LESS=FRX); more commits than a screen holds.
    git init -q "$WORK/repo"
    local i
    for i in $(seq 1 30); do
        GIT_AUTHOR_NAME=e2e GIT_AUTHOR_EMAIL=e2e@example.org GIT_COMMITTER_NAME=e2e \
            GIT_COMMITTER_EMAIL=e2e@example.org \
            git -C "$WORK/repo" commit -q --allow-empty -m "change number $i"
    done
    popup_over_pager "cd $WORK/repo && git log" "change number 30"
}

# Typed ahead into the pop-up's Dir field, far more keys than it holds, each one past it
# refused with a tone: the tones do not add up, so the Esc after them closes the prompt at once,
# the next Esc the pop-up, and the child answers.
test_a_burst_of_refused_keys_in_the_popup_does_not_hold_up_the_keys_after_it() {
    start_resident
    pop_up
    keys d
    wait_until dir_prompt_open
    keys -l "$(head -c 1000 /dev/zero | tr '\0' A)"
    keys Escape
    wait_until dir_prompt_closed
    keys Escape
    wait_until at_prompt
    keys 'echo after' Enter
    wait_until has_line after
}

# start_under_reaper: kestrelon with SIGHUP ignored (as under nohup), under a parent that adopts
# the orphans of its descendants and never reaps them (a child subreaper): a shell that
# kestrelon leaves unreaped stays a zombie there. The parent records kestrelon's pid in
# $WORK/kestrelon.pid and, once kestrelon has ended, its wait status in $WORK/ended; then it
# shows the terminal's settings and stays. Sets REAPER, KESTRELON_PID and SHELL_PID.
start_under_reaper() {
    cat >"$WORK/reaper.pl" <<'PERL'
require "syscall.ph";
$SIG{HUP} = 'IGNORE';
syscall(&SYS_prctl, 36, 1) == 0 or die "PR_SET_CHILD_SUBREAPER: $!";  # PR_SET_CHILD_SUBREAPER
my ($work, @command) = @ARGV;
my $pid = fork() // die "fork: $!";
if ($pid == 0) { exec(@command) or die "exec: $!"; }
open(my $out, '>', "$work/kestrelon.pid") or die; print $out "$pid\n"; close($out);
waitpid($pid, 0);
open($out, '>', "$work/ended") or die; print $out "$?\n"; close($out);
system('stty -a; echo settings-shown');
sleep 120;
PERL
    rm -f "$WORK/ended" "$WORK/kestrelon.pid"
    start_resident -- "perl $WORK/reaper.pl $WORK $KESTRELON"
    REAPER=$(pane_pid)
    KESTRELON_PID=$(cat "$WORK/kestrelon.pid")
    SHELL_PID=$(child_of "$KESTRELON_PID")
    # A kestrelon that would not end is ended here, not left behind.
    trap 'kill -KILL "$REAPER" "$KESTRELON_PID" "$SHELL_PID" 2>/dev/null; cleanup' EXIT
}

# Kestrelon has ended (its parent has reaped it) and has reaped its shell.
run_over() { [ -e "$WORK/ended" ] && [ ! -e "/proc/$SHELL_PID" ]; }

test_a_closed_terminal_ends_the_run_with_sighup_ignored() {
    local where
    for where in pass-through pop-up; do
        start_under_reaper
        [ "$where" = pass-through ] || pop_up
        tmx kill-pane -t e2e
        wait_until run_over
        kill "$REAPER"
    done
}

test_sigterm_ends_the_run_and_gives_the_terminal_back() {
    start_under_reaper
    pop_up
    kill -TERM "$KESTRELON_PID"
    wait_until run_over
    # The wait status of a process that SIGTERM (15) ended.
    expect_eq "$(cat "$WORK/ended")" 15
    wait_for settings-shown
    screen_text | grep -q -- ' icanon'
    screen_text | grep -q -- ' echo '
    expect_eq "$(tmx display-message -p -t e2e '#{alternate_on} #{cursor_flag}')" "0 1"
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
