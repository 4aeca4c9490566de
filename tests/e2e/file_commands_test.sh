#!/usr/bin/env bash
# The file commands with the real binary in an 80x25 tmux pane: Copy, Erase, Rename and
# MakeDir on a fixture directory, each checked on the screen and on the host's files.
. "$(dirname "$0")/lib.sh"

# fixture NAME: a directory of its own for one test, with ALPHA.TXT and BETA.TXT.
fixture() {
    local dir=$DRIVE/$1
    mkdir -p "$dir"
    printf 'alpha data\n' >"$dir/alpha.txt"
    printf 'beta data\n' >"$dir/beta.txt"
    touch_fixture "$dir"
    echo "$dir"
}

# on_alpha DIR: kestrelon in DIR with the cursor on ALPHA.TXT (after the "." entry).
on_alpha() {
    start_kestrelon "$1"
    keys Right
    wait_info "ALPHA.TXT March 5, 2024 2:07 pm phsvdA 11"
}

test_copy_makes_the_copy_and_lists_it() {
    local dir
    dir=$(fixture copy)
    on_alpha "$dir"
    keys c
    wait_for "COPY ALPHA.TXT"
    keys -l "gamma.txt"
    keys Enter
    wait_for "GAMMA    TXT"
    cmp "$dir/alpha.txt" "$dir/GAMMA.TXT"
}

test_copy_onto_itself_is_refused_and_the_file_stays() {
    local dir
    dir=$(fixture self)
    on_alpha "$dir"
    keys c
    wait_for "COPY ALPHA.TXT"
    keys -l ".\\alpha.txt"
    keys Enter
    wait_for "File Creation Error - Press any key to return to menu"
    keys x
    wait_for "$PAGE_READY"
    expect_eq "$(cat "$dir/alpha.txt")" "alpha data"
}

test_erase_takes_the_named_file_but_no_wildcards() {
    local dir
    dir=$(fixture erase)
    on_alpha "$dir"
    keys e
    wait_for "ERASE ALPHA.TXT"
    keys Tab
    keys -l "*.*"
    keys Enter
    wait_for "File not found - Press any key to return to menu"
    keys x
    wait_for "$PAGE_READY"
    [ -f "$dir/alpha.txt" ]
    [ -f "$dir/beta.txt" ]
    keys e
    wait_for "ERASE ALPHA.TXT"
    keys Enter
    wait_row 4 '│ \.            │ BETA     TXT │'
    [ ! -e "$dir/alpha.txt" ]
}

test_rename_gives_the_new_name_and_refuses_an_existing_one() {
    local dir
    dir=$(fixture rename)
    on_alpha "$dir"
    keys r
    wait_for "RENAME ALPHA.TXT"
    keys -l "beta.txt"
    keys Enter
    wait_for "File Creation Error - Press any key to return to menu"
    keys x
    wait_for "$PAGE_READY"
    expect_eq "$(cat "$dir/beta.txt")" "beta data"
    keys r
    wait_for "RENAME ALPHA.TXT"
    keys -l "omega.txt"
    keys Enter
    wait_for "OMEGA    TXT"
    expect_eq "$(cat "$dir/OMEGA.TXT")" "alpha data"
}

test_make_dir_makes_the_typed_directory() {
    local dir
    dir=$(fixture makedir)
    on_alpha "$dir"
    keys m
    wait_for "MAKEDIR"
    keys -l "newdir\\"
    keys Enter
    wait_for "NEWDIR"
    [ -d "$dir/NEWDIR" ] && [ ! -e "$dir/NEWDIR/*.*" ]
}

run_tests
