#!/bin/bash
# End-to-end: the help screen and the key card, walking directories with Enter, the Dir
# filter, and the EXIT path of F3 followed by the user's shell. Run with KESTRELON set to the
# built binary.

. "$(dirname "$0")/lib.sh"

FIXTURE=${WORK:?}/fixture
STATUS="Kestrelon - Press <Alt> <F10> for help"

make_fixture() {
    rm -rf "$FIXTURE"
    mkdir -p "$FIXTURE/sub/deeper" "$FIXTURE/other"
    : >"$FIXTURE/a.txt"
    : >"$FIXTURE/b.doc"
    : >"$FIXTURE/c.txt"
    : >"$FIXTURE/sub/inner.txt"
}

# The browser over the fixture as drive C: (so its root is C:\), waiting for the first page.
start_browser() {
    make_fixture
    fresh_pane "$FIXTURE" "$(kestrelon_command "KESTRELON_DRIVES=C=$FIXTURE KESTRELON_SOUND=off $KESTRELON X")"
    wait_for "$STATUS"
}

# start_pane once the previous test's server has gone: a new session that meets a server
# still shutting down fails with "server exited unexpectedly".
fresh_pane() {
    tmx kill-server 2>/dev/null || true
    wait_until sh -c "! tmux -L '$SOCKET' list-sessions >/dev/null 2>&1"
    # (Called as a condition: its own kill-server finds no server.)
    start_pane "$@" || true
}

path_row() { row 1 | sed 's/^ *╒═//; s/═.*//'; }

test_alt_f10_shows_the_help_screen_and_any_key_returns() {
    start_browser
    keys M-F10
    wait_for "Special Keys Used by Kestrelon"
    wait_for "Press any key to return to menu"
    keys x
    wait_for "$STATUS"
    absent "Command Switches"
    keys Escape
    wait_until kestrelon_exited
}

test_f10_shows_the_card_and_f1_from_it_reads_again() {
    start_browser
    keys F10
    wait_for "FUNCTION DEFINITIONS"
    wait_for "F9 - Time and Date"
    : >"$FIXTURE/new.txt"
    keys F1
    wait_for "NEW      TXT"
    absent "FUNCTION DEFINITIONS"
    keys F10
    wait_for "FUNCTION DEFINITIONS"
    keys d # a letter only closes the card
    wait_until sh -c "! tmux -L '$SOCKET' capture-pane -p -t e2e | grep -qF 'FUNCTION DEFINITIONS'"
    absent "DIR"
}

test_enter_walks_into_a_subdirectory_and_back_through_dot() {
    start_browser
    # A.TXT, B.DOC, C.TXT, OTHER, SUB: SUB is the fifth entry, in the fifth column.
    keys End Enter
    wait_until sh -c "tmux -L '$SOCKET' capture-pane -p -t e2e | sed -n 2p | grep -qF 'C:\\SUB═'"
    wait_for "DEEPER"
    wait_for "INNER    TXT"
    # The cursor is on "." after the reading: Enter goes to the parent.
    keys Enter
    wait_until sh -c "tmux -L '$SOCKET' capture-pane -p -t e2e | sed -n 2p | grep -qF 'C:\\═'"
    expect_eq "$(path_row)" 'C:\'
    wait_for "A        TXT"
}

test_dir_with_a_filespec_lists_only_what_it_matches_until_enter() {
    start_browser
    keys d
    wait_for "DIR"
    keys -l '*.TXT'
    keys Enter
    wait_until sh -c "! tmux -L '$SOCKET' capture-pane -p -t e2e | grep -qF 'B        DOC'"
    wait_for "A        TXT"
    wait_for "C        TXT"
    absent "SUB"
    # F1 keeps the filter.
    keys F1
    wait_for "C        TXT"
    absent "B        DOC"
    keys Escape
    wait_until kestrelon_exited
}

# The shell function of the README that follows the EXIT path; a function of the same form
# when the README has none.
exit_path_function() {
    local readme
    readme="$(dirname "$0")/../../README.md"
    if [ -f "$readme" ] && grep -q 'KESTRELON_EXIT_PATH_FILE' "$readme"; then
        awk '/^    [a-z_]+\(\) *\{/ { inside = 1 }
             inside { sub(/^    /, ""); print }
             inside && /^}/ { exit }' "$readme"
    fi
}

test_f3_exit_path_is_where_the_shell_function_lands() {
    make_fixture
    mkdir -p "$WORK/bin"
    ln -sf "$KESTRELON" "$WORK/bin/kestrelon"
    local definition name
    definition=$(exit_path_function)
    if ! printf '%s' "$definition" | grep -q KESTRELON_EXIT_PATH_FILE; then
        definition='kc() { f=$(mktemp); KESTRELON_EXIT_PATH_FILE=$f kestrelon X "$@"; d=$(cat "$f"); rm -f "$f"; [ -n "$d" ] && cd "$d"; }'
    fi
    name=$(printf '%s\n' "$definition" | sed -n 's/^\([a-z_]*\)() *{.*/\1/p' | head -n 1)
    fresh_pane "$FIXTURE" "PATH=$WORK/bin:/usr/bin:/bin" "KESTRELON_DRIVES=C=$FIXTURE" \
        KESTRELON_SOUND=off "PS1='ready> '" sh
    wait_for "ready>"
    printf '%s\n' "$definition" | while IFS= read -r line; do
        keys -l "$line"
        keys Enter
    done
    keys -l "$name"
    keys Enter
    wait_for "$STATUS"
    keys F3
    wait_for "PATHNAMES"
    keys -l 'C:\SUB\DEEPER'
    keys Enter
    keys Escape
    # One Esc at a time: two in a row would arrive as Alt+Esc.
    wait_until sh -c "! tmux -L '$SOCKET' capture-pane -p -t e2e | grep -qF 'PATHNAMES'"
    keys Escape
    wait_for "ready>"
    keys -l 'pwd'
    keys Enter
    wait_for "$FIXTURE/sub/deeper"
}

test_f3_left_with_esc_changes_nothing() {
    start_browser
    keys Right
    keys F3
    wait_for "PATHNAMES"
    keys Escape
    wait_until sh -c "! tmux -L '$SOCKET' capture-pane -p -t e2e | grep -qF 'PATHNAMES'"
    expect_eq "$(path_row)" 'C:\'
    # The cursor is back on the first entry: its name is on the information line.
    wait_until sh -c "tmux -L '$SOCKET' capture-pane -p -t e2e | sed -n 3p | grep -qF 'A.TXT'"
}

run_tests
