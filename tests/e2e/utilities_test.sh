#!/bin/bash
# End-to-end: the Time and Date window (F9), the password lock (F7) and the printer output
# window (F8) of the real binary. Run with KESTRELON set to the built binary.

. "$(dirname "$0")/lib.sh"

FILES=$WORK/files

# The program is still running and shows the lock box's field.
still_locked() {
    ! kestrelon_exited && row 12 | grep -qF 'PASSWORD: --------'
}

# info_differs TEXT: the information line (blanks squeezed) is no longer TEXT.
info_differs() { [ "$(info_line)" != "$1" ]; }

# file_bytes FILE: the bytes of FILE as decimal numbers, blank-separated.
file_bytes() { od -An -tu1 "$1" 2>/dev/null | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

test_time_and_date_sets_the_dos_clock() {
    make_files "$FILES" a.txt b.txt
    start_kestrelon "$FILES"
    keys F9
    wait_for "TIME and DATE"
    wait_row 3 'Time:  [01][0-9]:[0-5][0-9][ap]m'
    keys 1 3 4 5 Enter
    wait_row 3 'Time:  01:4[5-9]pm'
    keys 0 2 3 0 2 6 Enter
    wait_row 4 'Date:  02/28/26'
    keys Escape
    wait_until sh -c "! tmux -L '$SOCKET' capture-pane -p -t e2e | grep -qF 'TIME and DATE'"
    wait_for "$PAGE_READY"
    # The DOS clock keeps what was set for the rest of the run.
    keys F9
    wait_row 4 'Date:  02/28/26'
    wait_row 3 'Time:  01:4[5-9]pm'
    keys Escape
    wait_until sh -c "! tmux -L '$SOCKET' capture-pane -p -t e2e | grep -qF 'TIME and DATE'"
}

test_password_lock_ends_only_with_the_password() {
    make_files "$FILES" a.txt b.txt
    start_kestrelon "$FILES"
    local first
    first=$(info_line)
    keys Right
    wait_until info_differs "$first"
    keys F7
    wait_row 22 'PASSWORD: --------'
    keys -l 'pw1'
    wait_row 22 'PASSWORD: \*\*\*-----'
    keys Enter
    wait_until still_locked
    # Keys that would signal or suspend a program in a cooked terminal, Esc, a function key
    # and the hotkey: the terminal is raw, so they arrive as keys and none of them unlocks.
    keys C-c C-z 'C-\' F1 C-IC
    keys -l x
    wait_row 12 'PASSWORD: \*-------'
    keys Escape
    wait_until still_locked
    keys -l 'pw2'
    keys Enter
    wait_until still_locked
    # A terminal made too small and then big again shows the lock again.
    tmx resize-window -t e2e -x 60 -y 20
    wait_until sh -c "! tmux -L '$SOCKET' capture-pane -p -t e2e | grep -qF 'PASSWORD:'"
    tmx resize-window -t e2e -x 80 -y 25
    wait_until still_locked
    keys -l 'pw1'
    keys Enter
    wait_for "$PAGE_READY"
    wait_until sh -c "! tmux -L '$SOCKET' capture-pane -p -t e2e | grep -qF 'PASSWORD:'"
    # The list starts again on its first cell.
    wait_info "$first"
    expect_eq "$(kestrelon_exited && echo ended || echo running)" running
}

test_printer_output_writes_codes_to_the_configured_file() {
    make_files "$FILES" a.txt
    local printer=$WORK/lpt1.out
    rm -f "$printer"
    E2E_ENV="KESTRELON_LPT1=$printer" start_kestrelon "$FILES"
    keys F8
    wait_for "PRINTER OUTPUT"
    keys 2 5 5 Enter
    wait_until sh -c "[ \"\$(od -An -tu1 '$printer' 2>/dev/null | tr -d ' \n')\" = 255 ]"
    # 256 is refused; the next code shows that nothing was written for it.
    keys 2 5 6 Enter 6 5 Enter
    wait_until sh -c "[ -n \"\$(od -An -tu1 '$printer' | tr -s ' \n' ' ' | grep '255 65')\" ]"
    expect_eq "$(file_bytes "$printer")" "255 65"
    # LPT2 has no printer, so the choice is refused and LPT1 stays active.
    keys Down 2
    wait_row 17 'Active Printer: LPT1:'
    keys Escape
    wait_until sh -c "! tmux -L '$SOCKET' capture-pane -p -t e2e | grep -qF 'PRINTER OUTPUT'"
    wait_for "$PAGE_READY"
}

test_printer_output_reports_an_unconfigured_printer() {
    make_files "$FILES" a.txt
    start_kestrelon "$FILES"
    keys F8
    wait_for "PRINTER OUTPUT"
    keys 6 5 Enter
    wait_for "Not Ready Error on LPT1: Press R to Retry or I to Ignore"
    keys i
    wait_for "$PAGE_READY"
    keys Escape
    wait_until sh -c "! tmux -L '$SOCKET' capture-pane -p -t e2e | grep -qF 'PRINTER OUTPUT'"
}

run_tests
