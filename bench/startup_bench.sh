#!/usr/bin/env bash
# Kestrelon beside the terminal file managers a user would pick instead (mc, nnn, vifm, lf),
# each in an 80x25 tmux pane over the same directory of 255 files, its output recorded through
# script(1): the time from launch to the end of the first full screen (the last output before
# the program goes quiet; the median of 5 launches), the bytes of that start-up, and the bytes
# written for one cursor-down key (the median of 20). The peers are installed from Debian when missing.
#
#   bench/startup_bench.sh [path/to/kestrelon]      (default: build/kestrelon)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
kestrelon=$(realpath "${1:-$root/build/kestrelon}")
[ -x "$kestrelon" ] || { echo "no kestrelon binary at $kestrelon (run scripts/build)" >&2; exit 1; }

peers=(mc nnn vifm lf)
missing=()
for package in tmux "${peers[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
if ((${#missing[@]})); then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

STARTS=5         # launches per program
KEYS=20          # cursor-down keys per program
QUIET_MS=1000    # output quiet this long: the screen is complete
KEY_QUIET_MS=300 # the same after a key
LIMIT_S=30

work=$(mktemp -d)
socket="kestrelon-bench-$$"
tmx() { tmux -L "$socket" -f /dev/null "$@"; }

# The processes of the pane being measured: script(1), the program it runs and theirs. tmux's
# kill-server hangs up the pane, which script(1) outlives, so each launch ends them itself.
# The pane's process is kept in a file, as measure runs in a subshell.
descendants() {
    local child
    for child in $(pgrep -P "$1" || true); do
        echo "$child"
        descendants "$child"
    done
}
any_alive() {
    local pid
    for pid; do
        kill -0 "$pid" 2>/dev/null && return 0
    done
    return 1
}
end_launch() {
    local pid pids=() deadline
    for pid in $(cat "$work/launched" 2>/dev/null); do
        pids+=("$pid" $(descendants "$pid"))
    done
    rm -f "$work/launched"
    tmx kill-server 2>/dev/null || true
    ((${#pids[@]})) || return 0
    kill -TERM "${pids[@]}" 2>/dev/null || true
    deadline=$(($(date +%s) + 5))
    while any_alive "${pids[@]}" && (($(date +%s) < deadline)); do
        sleep 0.05
    done
    kill -KILL "${pids[@]}" 2>/dev/null || true
}
trap 'end_launch; rm -rf "$work"' EXIT

files="$work/files"
mkdir -p "$files"
for i in $(seq -w 1 255); do
    printf '%*s' "$((10#$i * 37))" '' >"$files/file$i.txt"
done

now_ms() { date +%s%3N; }

# wait_quiet FILE MS: until FILE has not grown for MS milliseconds.
wait_quiet() {
    local file=$1 quiet=$2 size last changed
    last=-1
    changed=$(now_ms)
    local deadline=$(($(now_ms) + LIMIT_S * 1000))
    while (($(now_ms) < deadline)); do
        size=$(stat -c %s "$file" 2>/dev/null || echo 0)
        if [ "$size" != "$last" ]; then
            last=$size
            changed=$(now_ms)
        elif (($(now_ms) - changed >= quiet)); then
            return 0
        fi
        sleep 0.02
    done
    echo "output of $file never went quiet" >&2
    return 1
}

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

# launch NAME COMMAND: a new pane running COMMAND under script(1); waits for the first screen.
launch() {
    local name=$1 command=$2
    : >"$work/$name.log"
    end_launch
    tmx new-session -d -s bench -x 80 -y 25 -c "$files" \
        "env -i HOME=$work/home-$name PATH=/usr/bin:/bin TERM=xterm-256color LANG=C.UTF-8 \
         SHELL=/bin/sh script -q -f -E never --log-out '$work/$name.log' \
         --log-timing '$work/$name.timing' -c '$command'"
    tmx display-message -p -t bench '#{pane_pid}' >"$work/launched"
    wait_quiet "$work/$name.log" "$QUIET_MS"
}

# measure NAME COMMAND: one program; prints "NAME start_ms start_bytes key_bytes".
measure() {
    local name=$1 command=$2
    local log="$work/$name.log" times=() i
    for ((i = 0; i < STARTS; i++)); do
        launch "$name" "$command"
        # The timing file gives each chunk's delay after the one before: their sum up to the
        # last chunk is the time from launch to the complete first screen.
        times+=("$(awk '{t += $1} END {printf "%.1f", t * 1000}' "$work/$name.timing")")
    done
    local start_ms start_bytes
    start_ms=$(printf '%s\n' "${times[@]}" | median)
    start_bytes=$(stat -c %s "$log")
    local sizes=() before after
    for ((i = 0; i < KEYS; i++)); do
        before=$(stat -c %s "$log")
        tmx send-keys -t bench Down
        wait_quiet "$log" "$KEY_QUIET_MS"
        after=$(stat -c %s "$log")
        sizes+=($((after - before)))
    done
    local key_bytes
    key_bytes=$(printf '%s\n' "${sizes[@]}" | median)
    end_launch
    echo "$name $start_ms $start_bytes $key_bytes"
}

mkdir -p "$work"/home-{kestrelon,mc,nnn,vifm,lf}
results=("$(measure kestrelon "KESTRELON_SOUND=off $kestrelon X")")
for peer in "${peers[@]}"; do
    results+=("$(measure "$peer" "$peer")")
done

printf '%-10s %14s %14s %16s\n' program "start-up (ms)" "start-up bytes" "bytes per Down"
for line in "${results[@]}"; do
    read -r name ms bytes key <<<"$line"
    printf '%-10s %14s %14s %16s\n' "$name" "$ms" "$bytes" "$key"
done
