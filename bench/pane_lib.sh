# shellcheck shell=bash disable=SC2154
# Helpers of the benchmarks that run a program in an 80x25 tmux pane under script(1), sourced
# by startup_bench.sh and floor_bench.sh. The caller sets `work` (a scratch directory) and
# LIMIT_S (the longest wait, in seconds) before it calls them.
#
# script(1) records the program's output and the keys it is sent, each chunk with its delay
# after the one before (the timing file's "O delay bytes" and "I delay bytes" lines): the times
# come from there, never from the polls of the pane, which only say when to go on.

socket="kestrelon-bench-$$"
tmx() { tmux -L "$socket" -f /dev/null "$@"; }

# The processes of the pane being measured: script(1), the program it runs and theirs. tmux's
# kill-server hangs up the pane, which script(1) outlives, so each launch ends them itself.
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

# install_missing PACKAGE...: installs from Debian the packages that are not installed.
install_missing() {
    local package missing=() sudo=()
    for package; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
}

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

# wait_text TEXT: until the pane shows TEXT.
wait_text() {
    local deadline=$(($(now_ms) + LIMIT_S * 1000))
    while (($(now_ms) < deadline)); do
        tmx capture-pane -p -t bench | grep -qF -- "$1" && return 0
        sleep 0.01
    done
    echo "the pane never showed: $1" >&2
    tmx capture-pane -p -t bench >&2
    return 1
}

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

# launch NAME DIR COMMAND [QUIET_MS]: a new pane in DIR running COMMAND under script(1), its
# output in $work/NAME.log and the timing of its output and keys in $work/NAME.timing; waits
# for the first screen (the output quiet for QUIET_MS, default 1000).
launch() {
    local name=$1 dir=$2 command=$3 quiet=${4:-1000}
    : >"$work/$name.log"
    end_launch
    mkdir -p "$work/home-$name"
    tmx new-session -d -s bench -x 80 -y 25 -c "$dir" \
        "env -i HOME=$work/home-$name PATH=/usr/bin:/bin TERM=xterm-256color LANG=C.UTF-8 \
         SHELL=/bin/sh script -q -f -E never --log-out '$work/$name.log' \
         --log-in '$work/$name.keys' --log-timing '$work/$name.timing' -c '$command'"
    tmx display-message -p -t bench '#{pane_pid}' >"$work/launched"
    wait_quiet "$work/$name.log" "$quiet"
}

# keys_sent NAME: how many chunks of keys the pane's program has been sent so far.
keys_sent() { grep -c '^I ' "$work/$1.timing" || true; }

# output_since NAME KEYS: prints "ms bytes" from the end of chunk of keys number KEYS (0: the
# launch) to the last output so far, and the bytes written in that time.
output_since() {
    awk -v keys="$2" '
        $1 != "I" && $1 != "O" { next }
        { t += $2 }
        $1 == "I" && ++sent == keys { from = t; bytes = 0 }
        $1 == "O" && sent >= keys { last = t; bytes += $3 }
        END { printf "%.1f %d\n", (last - from) * 1000, bytes }' "$work/$1.timing"
}
