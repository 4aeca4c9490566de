#!/usr/bin/env bash
# End-to-end: the Disk free space window (F2) with its drive prompt, a 2 TiB drive, a drive that
# cannot be read during a pop-up and in the execute-only run; Hide/Unhide (F5) and Protect/Unprotect (F6) on a file, with
# what the host file holds afterwards, and on a directory.
#
# KESTRELON=build/kestrelon tests/e2e/disk_attributes_test.sh

. "$(dirname "$0")/lib.sh"

FIXTURE=$DRIVE/fixture
mkdir -p "$FIXTURE/sub"
printf 'data' >"$FIXTURE/notes.txt"
touch_fixture "$FIXTURE"

NOTES_INFO="NOTES.TXT March 5, 2024 2:07 pm"
PATH_ROW="  ╒═D:\\FIXTURE═══"

# A line of the window from its label to the frame on its right.
has_figures() { screen_text | grep -qF -- "$1║"; }
window_closed() { ! screen_text | grep -qF "DISK FREE SPACE"; }
# The resident program's child shell shows its bare prompt on the last line with text.
at_prompt() { [ "$(screen_text | sed '/^$/d' | tail -n 1)" = '$' ]; }

test_f2_offers_the_current_drive_and_leaves_it_current() {
    start_kestrelon "$FIXTURE"
    keys F2
    wait_for "DISK FREE SPACE"
    wait_for "║ Drive? D"
    keys c Enter
    wait_for "Disk Free Space for: C"
    wait_for "   Bytes per Sector: 512"
    screen_text | grep -qE 'Free Space in Bytes: [0-9]{8}|Free Space in Bytes: [0-9]+[KMGT] '
    keys x
    wait_for "$PAGE_READY"
    absent "DISK FREE SPACE"
    row 1 | grep -qF "$PATH_ROW"
    # The letter chosen is offered again; Esc there closes the window and forgets it.
    keys F2
    wait_for "║ Drive? C"
    keys Escape
    wait_until window_closed
    row 1 | grep -qF "$PATH_ROW"
    info_line | grep -qF ". March 5, 2024"
    keys F2
    wait_for "║ Drive? D"
    keys Escape
    wait_for "$PAGE_READY"
}

test_f2_shows_a_two_tebibyte_drive_without_overflow() {
    local big=$WORK/big
    mkdir -p "$big"
    if ! unshare -m mount -t tmpfs tmpfs "$big" 2>/dev/null; then
        echo "skipped: mounting a tmpfs in a mount namespace is not allowed here" >&2
        return 0
    fi
    # The tmpfs exists only in the program's own mount namespace.
    cat >"$WORK/big.sh" <<EOF
mount -t tmpfs -o size=2T tmpfs "$big" &&
    exec env $KESTRELON_ENV KESTRELON_DRIVES=C=/,D=$DRIVE,E=$big "$KESTRELON" X
EOF
    start_pane "$FIXTURE" "$(kestrelon_command "unshare -m sh $WORK/big.sh")"
    wait_for "$PAGE_READY"
    keys F2
    wait_for "║ Drive? D"
    keys e Enter
    wait_for "Disk Free Space for: E"
    has_figures "Free Space in Bytes: 2097152M "
    has_figures "   Bytes per Sector: 512      "
    has_figures "Sectors per Cluster: 8        "
    has_figures "Total # of Clusters: 536870912"
    has_figures "   Total Disk Space: 2097152M "
}

test_f2_on_a_drive_that_cannot_be_read_during_a_popup() {
    # The resident program over a plain sh; drive E: names a directory that is not there.
    E2E_ENV="SHELL=/bin/sh ENV= PS1='\$ ' KESTRELON_DRIVES=C=$WORK,E=$WORK/missing KESTRELON_SOUND=off" \
        start_pane "$WORK" "$KESTRELON"
    wait_for "press <Ctrl><Ins>"
    wait_until at_prompt
    # Keeping resident arms the activation guard: press again until the shell comes.
    press_until_shown "$PAGE_READY" C-IC
    keys F2
    wait_for "║ Drive? C"
    keys e Enter
    wait_for "Not Ready Error on E: Press R to Retry or I to Ignore"
    keys i
    wait_for "$PAGE_READY"
    has_figures "Free Space in Bytes:          "
    has_figures "   Total Disk Space:          "
    keys x
    wait_until window_closed
    keys Escape
}

test_f2_on_a_drive_that_cannot_be_read_in_the_x_run() {
    # Drive J: names a directory that is not there until the test makes it.
    local missing=$WORK/not-ready-j
    rm -rf "$missing"
    start_pane "$FIXTURE" "$(kestrelon_command \
        "$KESTRELON_ENV KESTRELON_DRIVES=C=/,D=$DRIVE,J=$missing $KESTRELON X")"
    wait_for "$PAGE_READY"
    keys F2
    wait_for "║ Drive? D"
    keys BSpace j Enter
    wait_for "Not Ready Error on J: Press R to Retry or I to Ignore"
    # The shell's own line on row 24, nothing written over the window or the list.
    expect_eq "$(row 24 | sed 's/^ *//')" "Not Ready Error on J: Press R to Retry or I to Ignore"
    absent -i "Abort"
    absent "Not ready reading"
    row 3 | grep -qF "║ Disk Free Space for: J        ║"
    # A is not offered: the run goes on, and I leaves the figures blank.
    keys a i
    wait_for "$PAGE_READY"
    has_figures "Free Space in Bytes:          "
    has_figures "   Total Disk Space:          "
    expect_eq "$(exit_status)" ""
    # R asks DOS again: once the directory is there, the figures come.
    keys x
    wait_until window_closed
    keys F2
    wait_for "║ Drive? J"
    keys Enter
    wait_for "Not Ready Error on J: Press R to Retry or I to Ignore"
    mkdir "$missing"
    keys r
    wait_for "   Bytes per Sector: 512"
    keys x
    wait_until window_closed
    keys Escape
    wait_until kestrelon_exited
    expect_eq "$(exit_status)" 0
}

test_f5_hides_and_unhides_a_file() {
    start_kestrelon "$FIXTURE"
    keys Right
    wait_info "$NOTES_INFO phsvdA 4"
    keys F5
    wait_for "HIDE FILE? (Y/N) Y"
    keys Enter
    wait_info "$NOTES_INFO pHsvdA 4"
    # Stored on the host, so a fresh reading still shows it.
    keys F1
    wait_info ". March 5, 2024 2:07 pm phsvDa 0"
    keys Right
    wait_info "$NOTES_INFO pHsvdA 4"
    keys F5
    wait_for "UNHIDE FILE? (Y/N) Y"
    keys n Enter
    wait_for "$PAGE_READY"
    expect_eq "$(info_line)" "$NOTES_INFO pHsvdA 4"
    keys F5
    wait_for "UNHIDE FILE? (Y/N) Y"
    keys Enter
    wait_info "$NOTES_INFO phsvdA 4"
}

test_f6_protects_with_the_write_bits_and_unprotects() {
    chmod 0644 "$FIXTURE/notes.txt"
    start_kestrelon "$FIXTURE"
    keys Right
    wait_info "$NOTES_INFO phsvdA 4"
    keys F6
    wait_for "PROTECT FILE? (Y/N) Y"
    keys Enter
    wait_info "$NOTES_INFO PhsvdA 4"
    expect_eq "$(stat -c %a "$FIXTURE/notes.txt")" 444
    keys F6
    wait_for "UNPROTECT FILE? (Y/N) Y"
    keys Enter
    wait_info "$NOTES_INFO phsvdA 4"
    [ "$(($(stat -c %a "$FIXTURE/notes.txt") / 100))" -ge 6 ]
}

test_f5_and_f6_leave_a_directory_alone() {
    start_kestrelon "$FIXTURE"
    keys Right Right
    wait_info "SUB March 5, 2024 2:07 pm phsvDa 0"
    local before
    before=$(screen_colours)
    keys F5 F6
    # A key that changes the screen, to know that F5 and F6 have been taken.
    keys Left
    wait_info "$NOTES_INFO phsvdA 4"
    keys Right
    wait_info "SUB March 5, 2024 2:07 pm phsvDa 0"
    expect_eq "$(screen_colours)" "$before"
    absent "FILE? (Y/N)"
}

run_tests
