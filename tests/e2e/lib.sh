# End-to-end test helpers: the real binary in a tmux pane of 80x25, keys typed with send-keys,
# the screen read with capture-pane. Every wait polls the screen up to a generous limit, so the
# tests hold on a slow or busy machine.
#
# Each test is a function named test_*; run_tests runs them all and prints
# "N passed, N failed".

set -u

if ! command -v tmux >/dev/null; then
    echo "tmux is not installed (scripts/setup installs it)" >&2
    exit 77
fi

KESTRELON=${KESTRELON:?path of the kestrelon binary}
WAIT_LIMIT_SECONDS=${WAIT_LIMIT_SECONDS:-30}
SOCKET="kestrelon-e2e-$$"
WORK=$(mktemp -d)
PANES=0

# Each test runs in a subshell and starts its own servers; a failing test shows its screen
# first. The main shell also removes WORK.
cleanup() {
    local status=$?
    if [ "$status" -ne 0 ] && [ "$BASHPID" != "$$" ]; then
        screen_text 2>/dev/null | sed 's/^/     | /' >&2
    fi
    tmux -L "$SOCKET" kill-server 2>/dev/null || true
    if [ "$BASHPID" = "$$" ]; then
        rm -rf "$WORK"
    fi
}
trap cleanup EXIT

tmx() { tmux -L "$SOCKET" -f /dev/null "$@"; }

# start_pane DIR COMMAND...: a new 80x25 session (E2E_COLUMNS x E2E_ROWS when set) running
# COMMAND in DIR under a plain sh.
start_pane() {
    local dir=$1
    shift
    # A server of its own for each pane: a new session on a server that is still shutting
    # down would fail.
    tmx kill-server 2>/dev/null || true
    PANES=$((PANES + 1))
    SOCKET="kestrelon-e2e-$$-$BASHPID-$PANES"
    trap cleanup EXIT
    tmx new-session -d -s e2e -x "${E2E_COLUMNS:-80}" -y "${E2E_ROWS:-25}" -c "$dir" \
        "env -i HOME=$WORK PATH=/usr/bin:/bin TERM=${E2E_TERM:-xterm-256color} LANG=C.UTF-8 ${E2E_ENV:-} $*"
    tmx set-option -t e2e remain-on-exit on >/dev/null
}

screen_text() { tmx capture-pane -p -t e2e "$@"; }

# wait_for TEXT [capture-pane options]: polls until TEXT is on the screen.
wait_for() {
    local text=$1
    shift
    local deadline=$((SECONDS + WAIT_LIMIT_SECONDS))
    while ((SECONDS < deadline)); do
        if screen_text "$@" | grep -qF -- "$text"; then
            return 0
        fi
        sleep 0.05
    done
    echo "timed out waiting for: $text" >&2
    screen_text "$@" >&2
    return 1
}

# wait_until COMMAND...: polls until COMMAND succeeds.
wait_until() {
    local deadline=$((SECONDS + WAIT_LIMIT_SECONDS))
    while ((SECONDS < deadline)); do
        if "$@"; then
            return 0
        fi
        sleep 0.05
    done
    echo "timed out waiting until: $*" >&2
    screen_text >&2
    return 1
}

keys() { tmx send-keys -t e2e "$@"; }

# press_until_shown TEXT KEY...: types KEY..., and again after each second without TEXT on the
# screen, as a user presses a refused key again (the resident program's hotkey is refused while
# the guard that a program's start or end arms runs).
press_until_shown() {
    local text=$1
    shift
    local deadline=$((SECONDS + WAIT_LIMIT_SECONDS)) again
    while ((SECONDS < deadline)); do
        keys "$@"
        again=$((SECONDS + 1))
        while ((SECONDS <= again)); do
            if screen_text | grep -qF -- "$text"; then
                return 0
            fi
            sleep 0.05
        done
    done
    echo "timed out pressing $* until: $text" >&2
    screen_text >&2
    return 1
}

# absent [-i] TEXT: TEXT is nowhere on the screen (-i: in no case). A test says this rather than
# "! screen_text | grep ...": errexit does not act on a negated pipeline.
absent() { ! screen_text | grep -qF "$@"; }

pane_dead() { [ "$(tmx display-message -p -t e2e '#{pane_dead}')" = 1 ]; }

# kestrelon_command COMMAND: COMMAND under sh, which then shows its exit status and stays. tmux
# can leave a pane's ended program unreaped, and can drop the last output of a pane that ends,
# so neither its record of the status nor the screen of a dead pane is relied on.
kestrelon_command() { echo "sh -c '$*; echo \"[exited \$?]\"; exec sleep 600'"; }
exit_status() { screen_text | sed -n 's/^\[exited \([0-9]*\)\]$/\1/p' | tail -n 1; }
kestrelon_exited() { [ -n "$(exit_status)" ]; }

# Purge of *.bak on the current drive over A.BAK, B.BAK and C.BAK, answering Y, N and Y, until
# the count shows.
purge_bak_answering_yes_no_yes() {
    keys p
    wait_for "Drive? D"
    keys Enter
    wait_for "PURGE Filespec? *.*"
    keys -l '*.bak'
    keys Enter
    wait_for "A.BAK        Delete? (Y/N)"
    keys y
    wait_for "B.BAK        Delete? (Y/N)"
    keys n
    wait_for "C.BAK        Delete? (Y/N)"
    keys y
    wait_for "2 Files PURGEd"
}

# row N: line N (0-based) of the screen.
row() { screen_text | sed -n "$(($1 + 1))p"; }

expect_eq() {
    if [ "$1" != "$2" ]; then
        printf 'expected: [%s]\n     got: [%s]\n' "$2" "$1" >&2
        return 1
    fi
}

# The status line of the shell: the page is up once it shows.
PAGE_READY="Kestrelon - Press <Alt> <F10> for help"

# A drive D: whose directory is $WORK/drive, so paths on row 1 do not depend on where the
# temporary directory lies.
DRIVE=$WORK/drive
KESTRELON_ENV="KESTRELON_DRIVES=C=/,D=$DRIVE KESTRELON_SOUND=off"

# make_files DIR NAME...: empty files, all with the same time (March 5, 2024, 2:07 pm).
make_files() {
    local dir=$1
    shift
    mkdir -p "$dir"
    local name
    for name in "$@"; do
        : >"$dir/$name"
    done
    touch_fixture "$dir"
}

# touch_fixture DIR: the fixture's time on DIR and everything in it.
touch_fixture() {
    find "$1" -exec touch -h -d '2024-03-05 14:07' {} +
}

# start_kestrelon DIR [WORDS...]: kestrelon with WORDS (X by default) in DIR; waits for the page.
start_kestrelon() {
    local dir=$1
    shift
    start_pane "$dir" "$(kestrelon_command "$KESTRELON_ENV $KESTRELON ${*:-X}")"
    wait_for "$PAGE_READY"
}

# The prompt of the plain shell the terminal tests type into (the screen shows it without its
# trailing blank).
PROMPT='e2e$ '

# start_shell DIR: a plain sh in DIR with kestrelon's directory first on PATH.
start_shell() {
    start_pane "$1" "$KESTRELON_ENV PATH=$(dirname "$KESTRELON"):/usr/bin:/bin PS1='$PROMPT' sh"
    wait_for "${PROMPT% }"
}

# shell_run COMMAND: types COMMAND and Enter at the shell's prompt.
shell_run() {
    keys -l "$1"
    keys Enter
}

# screen_colours: the screen with its SGR sequences.
screen_colours() { screen_text -e; }

# row_colours N: line N (0-based) of the screen with its SGR sequences.
row_colours() { screen_colours | sed -n "$(($1 + 1))p"; }

# The Dir command's prompt is on the screen, or not.
dir_prompt_open() { screen_text | grep -q '│ DIR '; }
dir_prompt_closed() { ! dir_prompt_open; }

# info_line: the entry information of row 2, blanks squeezed.
info_line() { row 2 | tr -s ' ' | sed 's/^ │ //; s/ │$//'; }

# wait_row N PATTERN: polls until line N matches the extended regular expression PATTERN.
wait_row() {
    local line=$1 pattern=$2
    local deadline=$((SECONDS + WAIT_LIMIT_SECONDS))
    while ((SECONDS < deadline)); do
        if row "$line" | grep -qE -- "$pattern"; then
            return 0
        fi
        sleep 0.05
    done
    echo "timed out waiting for row $line to match: $pattern" >&2
    return 1
}

# wait_info TEXT: polls until the information line (blanks squeezed) is TEXT.
wait_info() {
    local deadline=$((SECONDS + WAIT_LIMIT_SECONDS))
    while ((SECONDS < deadline)); do
        if [ "$(info_line)" = "$1" ]; then
            return 0
        fi
        sleep 0.05
    done
    echo "timed out waiting for the information line: $1" >&2
    return 1
}

# pane_pid: the process that runs in the pane (the shell, for start_shell).
pane_pid() { tmx display-message -p -t e2e '#{pane_pid}'; }

# child_of PID: the one child process of PID, once there is one.
child_of() {
    local child=""
    local deadline=$((SECONDS + WAIT_LIMIT_SECONDS))
    while ((SECONDS < deadline)); do
        child=$(pgrep -P "$1" | head -n 1)
        if [ -n "$child" ]; then
            echo "$child"
            return 0
        fi
        sleep 0.05
    done
    return 1
}

run_tests() {
    local passed=0 failed=0 name
    # E2E_ONLY=PATTERN runs only the tests whose names match it.
    for name in $(declare -F | awk '{print $3}' | grep '^test_' | grep -E -- "${E2E_ONLY:-.}"); do
        # Not in a condition, so that errexit holds inside the test.
        (
            set -e
            "$name"
        )
        if [ $? -eq 0 ]; then
            passed=$((passed + 1))
            echo "ok   $name"
        else
            failed=$((failed + 1))
            echo "FAIL $name"
        fi
    done
    echo "$passed passed, $failed failed"
    ((failed == 0))
}
