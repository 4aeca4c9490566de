#!/usr/bin/env bash
# Row 24 with the real binary in an 80x25 tmux pane: the host name of the entry under the bar
# when its 8.3 name hides it (an alias, characters beyond ASCII), the status text for a name
# that differs only in case and with KESTRELON_LONG_NAMES=off, the same in the resident mode,
# and the notice of a directory cut at 255 entries until the next key.
. "$(dirname "$0")/lib.sh"

NAMES=$DRIVE/names
# In directory order: ".", CAF_CR~1.TXT, CLANG-~1, CLANG-~2, README.TXT, __~1.TXT.
make_files "$NAMES" "café crème.txt" clang-format-14 clang-format-15 ReadMe.txt "日本.txt"

CUT=$DRIVE/cut
make_files "$CUT" $(seq -f 'f%03g' 0 255)

NOTICE="Only the first 255 entries are shown - use Dir with a filespec"

# row24: row 24 with its blanks trimmed; wait_row24 TEXT polls until it is TEXT.
row24() { row 24 | sed 's/^ *//; s/ *$//'; }
row24_is() { [ "$(row24)" = "$1" ]; }
wait_row24() { wait_until row24_is "$1"; }

test_long_names_of_the_entries_under_the_bar() {
    start_kestrelon "$NAMES"
    wait_row24 "$PAGE_READY"
    keys Down
    wait_row24 "café crème.txt"
    keys Down
    wait_row24 "clang-format-14"
    keys Down
    wait_row24 "clang-format-15"
    # Only the case differs: the status text.
    keys Down
    wait_info "README.TXT March 5, 2024 2:07 pm phsvdA 0"
    wait_row24 "$PAGE_READY"
    # No glyph in code page 437: the stand-in.
    keys Down
    wait_row24 "??.txt"
    keys Up
    wait_row24 "$PAGE_READY"
}

test_long_names_off_keeps_the_status_text() {
    start_pane "$NAMES" "$(kestrelon_command "$KESTRELON_ENV KESTRELON_LONG_NAMES=off $KESTRELON X")"
    wait_for "$PAGE_READY"
    keys Down Down
    wait_info "CLANG-~1 March 5, 2024 2:07 pm phsvdA 0"
    expect_eq "$(row24)" "$PAGE_READY"
}

test_long_names_in_the_resident_mode() {
    set +e
    E2E_ENV="SHELL=/bin/sh ENV= PS1='\$ '" start_pane "$NAMES" "$KESTRELON_ENV $KESTRELON"
    set -e
    wait_for "press <Ctrl><Ins>"
    wait_until at_prompt
    # Installing arms the activation guard: press again until the shell comes.
    press_until_shown "$PAGE_READY" C-IC
    keys Down Down
    wait_row24 "clang-format-14"
    keys Escape
    wait_until at_prompt
}

at_prompt() { [ "$(screen_text | sed '/^$/d' | tail -n 1)" = '$' ]; }

test_a_cut_listing_says_so_until_the_next_key() {
    start_pane "$CUT" "$(kestrelon_command "$KESTRELON_ENV $KESTRELON X")"
    wait_row24 "$NOTICE"
    keys Down
    wait_row24 "$PAGE_READY"
    # F1 reads the directory again: the notice again.
    keys F1
    wait_row24 "$NOTICE"
}

run_tests
