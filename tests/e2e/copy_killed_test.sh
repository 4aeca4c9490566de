#!/usr/bin/env bash
# A copy that is ended while it runs (SIGTERM, SIGHUP, SIGKILL, the terminal closed), by the
# real binary in an 80x25 tmux pane: the target's name never appears before the copy is
# complete, and the killed copy leaves nothing in the target directory (after SIGKILL, at most
# a temporary file, on a file system that cannot make one without a name).
. "$(dirname "$0")/lib.sh"

# start_big_copy NAME: kestrelon copying a sparse 4 TiB C:...\BIG.BIN to D:\NAME, until its
# progress shows; the target directory's host path is OUT, kestrelon's process PID. (The copy
# skips the holes, which stay holes: only a file of this size takes long enough to end it.)
start_big_copy() {
    local source=$DRIVE/$1-source
    OUT=$DRIVE/$1
    mkdir -p "$source" "$OUT"
    truncate -s 4T "$source/BIG.BIN"
    start_kestrelon "$source"
    PID=$(child_of "$(pane_pid)")
    keys c
    wait_for "COPY"
    keys Tab
    keys -l "BIG.BIN"
    keys Enter
    keys -l "D:\\$1"
    keys Enter
    wait_for " of 4,398,046,511,104 bytes - Esc stops"
    expect_eq "$(names_given)" ""
}

# names_given: what the target directory lists besides a temporary file of the kernel's (which
# has no name at all where the file system allows, and is ~DOSnnnn.TMP elsewhere).
names_given() { ls -A "$OUT" | grep -v '^~DOS[0-9]*\.TMP$' || true; }

# gone PID: the process has ended (a zombie has ended too).
gone() { [ ! -e "/proc/$1" ] || grep -q '^[0-9]* (.*) Z' "/proc/$1/stat" 2>/dev/null; }

# Each signal ends the copy with its own status (128 + its number), and leaves nothing.
test_a_copy_ended_by_a_signal_leaves_nothing() {
    local signal status
    for signal in TERM:143 HUP:129 KILL:137; do
        status=${signal#*:}
        signal=${signal%:*}
        start_big_copy "$signal"
        kill -"$signal" "$PID"
        wait_until kestrelon_exited
        expect_eq "$(exit_status)" "$status"
        if [ "$signal" = KILL ]; then
            expect_eq "$(names_given)" ""  # a temporary file with a name cannot be removed
        else
            expect_eq "$(ls -A "$OUT")" ""
        fi
    done
}

test_a_copy_ended_by_closing_the_terminal_leaves_nothing() {
    start_big_copy CLOSED
    tmx kill-server
    wait_until gone "$PID"
    expect_eq "$(ls -A "$OUT")" ""
}

run_tests
