#!/usr/bin/env bash
# The directory left in: KESTRELON_EXIT_PATH_FILE receives the host path of DOS's current
# directory at the end, and the README's shell function follows it.
. "$(dirname "$0")/lib.sh"

# A directory with a long name (DOS shows its alias) reached through a symbolic link: the
# file names the real directory, so a shell that follows it ends up there.
REAL="$DRIVE/Long Directory Name"
make_files "$REAL" inside
ln -s "$REAL" "$WORK/link"

# The function as the README gives it.
FUNCTION='k() { local f; f=$(mktemp) && KESTRELON_EXIT_PATH_FILE="$f" kestrelon X "$@" && cd -- "$(cat -- "$f")"; rm -f -- "$f"; }'

test_the_exit_path_file_holds_the_host_directory() {
    start_shell "$WORK"
    shell_run "cd link && KESTRELON_EXIT_PATH_FILE=$WORK/where kestrelon X; echo status=\$?"
    wait_for "$PAGE_READY"
    screen_text | grep -q 'D:\\LONGDI~1'
    keys Escape
    wait_for "status=0"
    expect_eq "$(cat "$WORK/where")" "$REAL"
}

test_the_shell_function_follows_the_exit_path() {
    start_shell "$WORK"
    shell_run "$FUNCTION"
    shell_run "cd link && pwd"
    wait_for "$WORK/link"
    shell_run "k; echo now=\$(pwd)"
    wait_for "$PAGE_READY"
    keys Escape
    # The typed line shows "now=$(pwd)"; only the output shows the directory after it.
    wait_for "now=$REAL"
    screen_text | grep -qxF "now=$REAL"
}

run_tests
