#!/usr/bin/env bash
# How long a burst of refused keys holds up the keys typed after it: COUNT characters typed at
# once into the Dir field, far more than it holds, so that each one past it is refused with the
# standard tone, then Esc; the time from the burst to the prompt closed (the Esc's own escape
# timeout of 50 ms and the screen polled every 10 ms included), in `kestrelon X` and in the
# resident pop-up over sh, each in an 80x25 tmux pane. Medians of ROUNDS runs.
#
#   bench/typed_ahead_bench.sh [path/to/kestrelon]      (default: build/kestrelon)
#   COUNTS="150 1000" ROUNDS=5 bench/typed_ahead_bench.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
kestrelon=$(realpath "${1:-$root/build/kestrelon}")
[ -x "$kestrelon" ] || { echo "no kestrelon binary at $kestrelon (run scripts/build)" >&2; exit 1; }
COUNTS=${COUNTS:-"150 1000"}
ROUNDS=${ROUNDS:-5}
LIMIT_S=600

work=$(mktemp -d)
socket="kestrelon-bench-typed-$$"
tmx() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'rm -rf "$work"' EXIT

now_ms() { date +%s%3N; }
screen() { tmx capture-pane -p -t bench; }
# until COMMAND succeeds, polling every 10 ms
poll() {
    local deadline=$(($(now_ms) + LIMIT_S * 1000))
    until "$@"; do
        (($(now_ms) < deadline)) || { echo "timed out: $*" >&2; return 1; }
        sleep 0.01
    done
}
shows() { screen | grep -qF -- "$1"; }
dir_open() { screen | grep -q '│ DIR '; }
dir_closed() { ! dir_open; }

# run MODE COUNT ROUND: one burst; prints its milliseconds.
run() {
    local mode=$1 count=$2 command=$kestrelon start
    [ "$mode" = x ] && command="$kestrelon X"
    # A server of its own for each run: a new session on one still shutting down would fail.
    socket="kestrelon-bench-typed-$$-$mode-$count-$3"
    trap 'tmx kill-server 2>/dev/null || true' EXIT
    tmx new-session -d -s bench -x 80 -y 25 -c "$work" \
        "env -i HOME=$work PATH=/usr/bin:/bin TERM=xterm-256color LANG=C.UTF-8 SHELL=/bin/sh \
         ENV= PS1='\$ ' KESTRELON_SOUND=off $command"
    if [ "$mode" = popup ]; then
        poll shows "press <Ctrl><Ins>"
        # The activation guard of the installation, then Ctrl+Ins until the shell comes.
        sleep 2
        until shows "Press <Alt> <F10>"; do
            tmx send-keys -t bench C-IC
            sleep 0.5
        done
    fi
    poll shows "Press <Alt> <F10>"
    tmx send-keys -t bench d
    poll dir_open
    local keys
    keys=$(head -c "$count" /dev/zero | tr '\0' A)
    start=$(now_ms)
    tmx send-keys -t bench -l "$keys"
    tmx send-keys -t bench Escape
    poll dir_closed
    echo $(($(now_ms) - start))
}

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

printf '%-22s %8s %14s\n' "where" keys "prompt closed (ms)"
for count in $COUNTS; do
    for mode in x popup; do
        times=()
        for ((round = 0; round < ROUNDS; round++)); do
            times+=("$(run "$mode" "$count" "$round")")
        done
        label="kestrelon X"
        [ "$mode" = popup ] && label="resident pop-up"
        printf '%-22s %8s %14s\n' "$label" "$count" "$(printf '%s\n' "${times[@]}" | median)"
    done
done
