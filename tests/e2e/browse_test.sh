#!/usr/bin/env bash
# Browsing with the real binary in an 80x25 tmux pane: the first screen of a fixture
# directory, the cursor, paging, marks, sorting, and keys that do nothing on a file.
. "$(dirname "$0")/lib.sh"

SMALL=$DRIVE/fixture
mkdir -p "$SMALL/sub"
printf '%010d' 0 >"$SMALL/alpha"
printf '%03000d' 0 >"$SMALL/beta.txt"
printf '%0200d' 0 >"$SMALL/gamma.c"
touch_fixture "$SMALL"

# 100 files: more than the 85 cells of a page.
MANY=$DRIVE/many
make_files "$MANY" $(seq -f 'f%03g' 0 99)

ALPHA_INFO="ALPHA March 5, 2024 2:07 pm phsvdA 10"
DOT_INFO=". March 5, 2024 2:07 pm phsvDa 0"

test_first_screen_shows_frame_path_entries_bar_and_information() {
    start_kestrelon "$SMALL"
    expect_eq "$(row 1)" "  ╒═D:\\FIXTURE═══════════════════════════════════════════════════════════════╕"
    expect_eq "$(info_line)" "$DOT_INFO"
    expect_eq "$(row 4)" "  │ .            │ ALPHA        │ BETA     TXT │ GAMMA    C   │ SUB          │"
    expect_eq "$(row 22)" "  │  Copy  Dir  Erase  Find  List  MakeDir  Purge  Rename  Sort  Tree  View  │"
    # The cursor bar stands on the first entry: black on white, set apart from the blue list.
    row_colours 4 | grep -qF $'\e[30m\e[47m .            '
    row_colours 4 | grep -qF $'\e[44m'
}

test_cursor_keys_move_the_bar_and_the_information_line() {
    start_kestrelon "$SMALL"
    keys Right
    wait_info "$ALPHA_INFO"
    row_colours 4 | grep -qF $'\e[47m ALPHA        '
    keys End
    wait_info "SUB March 5, 2024 2:07 pm phsvDa 0"
    keys Home
    wait_info "$DOT_INFO"
    # Ctrl+L and Backspace move right and left as the arrows do.
    keys C-l
    wait_info "$ALPHA_INFO"
    keys BSpace
    wait_info "$DOT_INFO"
}

test_page_down_and_up_turn_the_pages_of_a_long_directory() {
    start_kestrelon "$MANY"
    # The first page holds "." and F000 to F083, the second F084 to F099.
    wait_row 4 '│ \.  .*│ F016 '
    keys PageDown
    wait_row 4 '^  │ F084 '
    row 4 | grep -qv 'F016'
    info_line | grep -q '^F084 '
    keys PageUp
    wait_row 4 '│ \.  .*│ F016 '
}

test_plus_marks_and_minus_unmarks_the_entry_under_the_bar() {
    start_kestrelon "$SMALL"
    keys Right +
    wait_row 4 '│\+ALPHA'
    keys Right + Left
    wait_row 4 '│\+BETA'
    row 4 | grep -qF "│+ALPHA"
    keys Right -
    wait_row 4 '│ BETA'
    row 4 | grep -qF "│+ALPHA"
}

test_marks_stay_on_their_entries_across_pages() {
    start_kestrelon "$MANY"
    keys Down +
    wait_row 5 '│\+F000'
    # PgDn keeps the bar's cell: F085 on the second page.
    keys PageDown
    wait_row 4 '^  │ F084 '
    keys +
    wait_row 5 '^  │\+F085 '
    keys PageUp
    wait_row 5 '│\+F000'
    keys PageDown
    wait_row 5 '^  │\+F085 '
}

test_sort_by_size_descending_then_by_name_ascending() {
    start_kestrelon "$SMALL"
    keys S
    wait_for "SORT by"
    keys S
    wait_for "SORT in"
    keys D
    wait_for "$PAGE_READY"
    wait_row 4 '│ BETA     TXT │ GAMMA    C   │ ALPHA        │'
    # Esc at the order question leaves the list as it was.
    keys s f
    wait_for "SORT in"
    keys Escape
    wait_for "$PAGE_READY"
    row 4 | grep -q '│ BETA     TXT │ GAMMA    C   │ ALPHA        │'
    keys S F A
    wait_row 4 '│ \.  .*│ ALPHA        │ BETA     TXT │'
}

test_enter_on_a_file_and_unassigned_keys_change_nothing() {
    start_kestrelon "$SMALL"
    keys Right
    wait_info "$ALPHA_INFO"
    local before
    before=$(screen_colours)
    keys Enter 7 M-t
    # A key that does change the screen, to know the keys before it have been taken.
    keys +
    wait_row 4 '│\+ALPHA'
    keys -
    wait_row 4 '│ ALPHA'
    expect_eq "$(screen_colours)" "$before"
}

run_tests
