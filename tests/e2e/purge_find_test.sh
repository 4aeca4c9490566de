#!/usr/bin/env bash
# Purge and Find with the real binary in an 80x25 tmux pane: files offered one by one and
# deleted with Y, a file found in a subdirectory of the drive, a linked file found, and a drive
# or a path in Find's field refused.
. "$(dirname "$0")/lib.sh"

PURGE=$DRIVE/purge
make_files "$PURGE" A.BAK B.BAK C.BAK KEEP.TXT

TREE=$DRIVE/tree
mkdir -p "$TREE/deep/sub"
make_files "$TREE" top.txt
make_files "$TREE/deep/sub" target.txt

test_purge_deletes_the_files_answered_yes_and_reads_the_list_again() {
    start_kestrelon "$PURGE"
    purge_bak_answering_yes_no_yes
    wait_for "Press any key to return to menu"
    keys Enter
    wait_row 4 '│ \. +│ B +BAK +│ KEEP +TXT +│'
    [ ! -e "$PURGE/A.BAK" ] && [ -e "$PURGE/B.BAK" ] && [ ! -e "$PURGE/C.BAK" ]
}

test_find_lists_a_file_deep_in_the_drive_and_returns_to_the_list() {
    start_kestrelon "$TREE"
    keys f
    wait_for "Drive? D"
    keys Enter
    wait_for "FIND what file?"
    keys -l 'target.txt'
    keys Enter
    wait_for 'D:\TREE\DEEP\SUB\TARGET.TXT'
    wait_for "FINDing target.txt"
    wait_for "Press any key to return to menu"
    keys Enter
    wait_row 4 '│ \. +│ DEEP +│ TOP +TXT +│'
    absent "FINDing"
}

# A link to a file is found as any other name; a link to a directory is not entered. Once the
# search ends, row 24 shows the status line again.
LINKS=$DRIVE/links
make_files "$LINKS" a.txt
mkdir -p "$LINKS/sub"
make_files "$LINKS/sub" b.txt
ln -s a.txt "$LINKS/link.txt"
ln -s sub "$LINKS/dirlink"

test_find_lists_a_linked_file_and_shows_the_status_line_again() {
    start_kestrelon "$LINKS"
    keys f
    wait_for "Drive? D"
    keys Enter
    wait_for "FIND what file?"
    keys -l '*.txt'
    keys Enter
    wait_for 'D:\LINKS\LINK.TXT'
    wait_for "Press any key to return to menu"
    wait_row 24 "^ +$PAGE_READY *$"
    screen_text | grep -qF 'D:\LINKS\A.TXT'
    screen_text | grep -qF 'D:\LINKS\SUB\B.TXT'
    absent 'DIRLINK'
    keys Enter
    wait_row 4 '│ \. +│ A +TXT +│ DIRLINK +│ LINK +TXT +│ SUB +│'
}

# A drive or a path in the file field is refused before any search: the drive is the one asked
# for, and the search covers all of it.
test_find_refuses_a_drive_or_a_path_in_its_field() {
    start_kestrelon "$TREE"
    local spec
    for spec in 'c:*.txt' 'deep\top.txt'; do
        keys f
        wait_for "Drive? D"
        keys Enter
        wait_for "FIND what file?"
        keys -l "$spec"
        keys Enter
        wait_for "File not found - Press any key to return to menu"
        absent "FINDing"
        keys Enter
        wait_for "Press any key to return to menu"
        wait_row 24 "^ +$PAGE_READY *$"
        keys Enter
        wait_row 4 '│ \. +│ DEEP +│ TOP +TXT +│'
        wait_until sh -c "! tmux -L '$SOCKET' capture-pane -p -t e2e | grep -qF 'FIND what file?'"
    done
}

# Two links back to their own directory: followed, the walk would go on until its paths reach
# DOS's 63 characters.
LOOP=$WORK/loop
mkdir -p "$LOOP/L"
ln -s . "$LOOP/L/A"
ln -s . "$LOOP/L/B"

# 30,000 directories: a search long enough to be stopped.
BIG=$WORK/big
mkdir -p "$BIG"
(cd "$BIG" && mkdir -p d{1..30}/e{1..1000})
: >"$BIG/d30/e999/needle.txt"

start_find_on() {
    KESTRELON_ENV="$KESTRELON_ENV KESTRELON_DRIVES=C=/,D=$DRIVE,E=$LOOP,F=$BIG"
    start_kestrelon "$TREE"
    keys f
    wait_for "Drive? D"
    keys "$1" Enter
    wait_for "FIND what file?"
    keys -l "$2"
    keys Enter
}

test_find_never_follows_a_link_loop() {
    start_find_on e nothing.txt
    wait_for "File not found - Press any key to return to menu"
    keys Enter
    wait_for "Press any key to return to menu"
    keys Enter
    wait_row 4 '│ \. +│ DEEP +│ TOP +TXT +│'
}

test_esc_stops_a_search_that_shows_where_it_is() {
    start_find_on f needle.txt
    wait_row 24 'F:\\D[0-9]+\\E[0-9]+\\'
    keys Escape
    wait_for "Press any key to return to menu"
    absent 'NEEDLE.TXT'
    keys Enter
    wait_row 4 '│ \. +│ DEEP +│ TOP +TXT +│'
}

test_esc_at_the_drive_closes_either_window() {
    start_kestrelon "$TREE"
    for command in p f; do
        keys "$command"
        wait_for "Drive? D"
        keys Escape
        wait_row 4 '│ \. +│ DEEP +│ TOP +TXT +│'
        wait_until sh -c "! tmux -L '$SOCKET' capture-pane -p -t e2e | grep -qF 'Drive?'"
    done
}

run_tests
