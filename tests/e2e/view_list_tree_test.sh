#!/bin/bash
# End-to-end: View paging through a file, List showing a text file until a key, and Tree
# scanning a drive (with a symbolic link loop in it) and going to the chosen directory. Run
# with KESTRELON set to the built binary.

. "$(dirname "$0")/lib.sh"

FIXTURE=${WORK:?}/fixture
STATUS="Kestrelon - Press <Alt> <F10> for help"

make_fixture() {
    rm -rf "$FIXTURE"
    mkdir -p "$FIXTURE/docs/old" "$FIXTURE/src"
    printf 'first line\tafter a tab\nsecond line\n' >"$FIXTURE/notes.txt"
    head -c 600 /dev/zero | tr '\0' 'A' >"$FIXTURE/data.bin"
    printf 'x' >"$FIXTURE/docs/old/inside.txt"
    ln -s .. "$FIXTURE/docs/old/loop"
}

start_browser() {
    make_fixture
    tmx kill-server 2>/dev/null || true
    start_pane "$FIXTURE" "$(kestrelon_command "KESTRELON_DRIVES=C=$FIXTURE KESTRELON_SOUND=off $KESTRELON X")"
    wait_for "$STATUS"
}

gone() { ! screen_text | grep -qF -- "$1"; }

test_view_pages_forward_and_back() {
    start_browser
    keys v
    wait_for "VIEW"
    keys Tab
    keys -l 'data.bin'
    keys Enter
    wait_for "VIEWing data.bin"
    wait_for "0000  41 41 41 41 41 41 41 41-41"
    keys PageDown
    wait_for "0100  41"
    keys PageDown
    wait_for "0250  41 41 41 41 41 41 41 41-"
    keys Escape
    wait_until gone "VIEWing"
    wait_for "$STATUS"
}

test_list_shows_the_text_until_any_key() {
    start_browser
    keys l
    wait_for "LIST"
    keys Tab
    keys -l 'notes.txt'
    keys Enter
    wait_for "LISTing notes.txt"
    wait_for "first line      after a tab"
    wait_for "Press any key to return to menu"
    keys x
    wait_until gone "LISTing"
    wait_for "$STATUS"
}

test_tree_scans_past_the_loop_and_enter_goes_there() {
    start_browser
    keys t
    wait_for "Drive?"
    keys Enter
    wait_for "TREE of C:"
    wait_for "[ROOT]"
    wait_for "    OLD"
    gone "LOOP"
    keys Down Down
    wait_for "1 Files"
    keys Enter
    wait_until gone "TREE of C:"
    wait_for "INSIDE   TXT"
    wait_until sh -c "tmux -L '$SOCKET' capture-pane -p -t e2e | sed -n 2p | grep -qF 'C:\\DOCS\\OLD'"
}

run_tests
