#!/usr/bin/env bash
# Kestrelon beside the terminal file managers a user would pick instead (mc, nnn, vifm, lf),
# each in an 80x25 tmux pane, its output recorded through script(1).
#
# Over a directory of 255 files, every program: the time from launch to the end of the first
# full screen (the last output before the program goes quiet), the bytes of that start-up, its
# peak resident memory, and the bytes written for one cursor-down key (the median of 20).
# Over directories of 10,000 and 100,000 files, Kestrelon, nnn and mc: the time to the first
# full screen and the peak resident memory. Times and memory are medians of STARTS launches,
# the programs taking turns round by round so that a change of the machine's load falls on all
# of them alike. Bytes and timings come from script's timing file, which holds the program's
# output and keys only (not script's own header line); the memory is the program's own VmHWM, read once
# the screen is complete, not script's. The peers are installed from Debian when missing.
#
#   bench/startup_bench.sh [path/to/kestrelon]      (default: build/kestrelon)
#   STARTS=7 SIZES="255 10000 100000" bench/startup_bench.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
kestrelon=$(realpath "${1:-$root/build/kestrelon}")
[ -x "$kestrelon" ] || { echo "no kestrelon binary at $kestrelon (run scripts/build)" >&2; exit 1; }

peers=(mc nnn vifm lf)
large_peers=(nnn mc)
LIMIT_S=60
work=$(mktemp -d)
. "$root/bench/pane_lib.sh"
trap 'end_launch; rm -rf "$work"' EXIT
install_missing tmux "${peers[@]}"

STARTS=${STARTS:-7}         # launches per program and directory
SIZES=${SIZES:-"255 10000 100000"}
KEYS=20                     # cursor-down keys per program
QUIET_MS=${QUIET_MS:-1000}  # output quiet this long: the screen is complete
KEY_QUIET_MS=300            # the same after a key

# make_directory COUNT: 255 files of growing sizes with 8.3 names, or COUNT empty files with
# long names (each needs an alias: the most work a directory's names can cost).
make_directory() {
    local count=$1 dir="$work/files-$1" i
    mkdir -p "$dir"
    if ((count == 255)); then
        for i in $(seq -w 1 255); do
            printf '%*s' "$((10#$i * 37))" '' >"$dir/file$i.txt"
        done
    else
        (cd "$dir" && seq -f 'file%06g.txt' 1 "$count" | xargs touch)
    fi
}

# program_pid BINARY: the process under the pane's script(1) that runs BINARY.
program_pid() {
    local binary=$1 pids pid
    pids=$(tmx list-panes -t bench -F '#{pane_pid}')
    while [ -n "$pids" ]; do
        for pid in $pids; do
            if [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$binary" ]; then
                echo "$pid"
                return 0
            fi
        done
        pids=$(for pid in $pids; do pgrep -P "$pid" || true; done)
    done
    echo "no process of $binary" >&2
    return 1
}

# start NAME BINARY DIR COMMAND: one launch; prints "ms bytes peak_kib".
start() {
    local name=$1 binary=$2 dir=$3 command=$4 pid peak ms bytes
    launch "$name" "$dir" "$command" "$QUIET_MS"
    pid=$(program_pid "$binary")
    peak=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
    # The output up to its last chunk: the time to the complete first screen and its bytes.
    read -r ms bytes <<<"$(output_since "$name" 0)"
    echo "$ms $bytes $peak"
}

# key_bytes NAME: the median bytes written for one cursor-down key in the running pane.
key_bytes() {
    local log="$work/$1.log" sizes=() before after i
    for ((i = 0; i < KEYS; i++)); do
        before=$(stat -c %s "$log")
        tmx send-keys -t bench Down
        wait_quiet "$log" "$KEY_QUIET_MS"
        after=$(stat -c %s "$log")
        sizes+=($((after - before)))
    done
    printf '%s\n' "${sizes[@]}" | median
}

declare -A binary_of command_of
binary_of[kestrelon]=$kestrelon
command_of[kestrelon]="KESTRELON_SOUND=off $kestrelon X"
for peer in "${peers[@]}"; do
    binary_of[$peer]=$(realpath "$(command -v "$peer")")
    command_of[$peer]=$peer
done

declare -A ms bytes peak keys
for size in $SIZES; do
    make_directory "$size"
    dir="$work/files-$size"
    if ((size == 255)); then programs=(kestrelon "${peers[@]}"); else programs=(kestrelon "${large_peers[@]}"); fi
    for ((round = 0; round < STARTS; round++)); do
        for name in "${programs[@]}"; do
            read -r m b p <<<"$(start "$name" "${binary_of[$name]}" "$dir" "${command_of[$name]}")"
            ms[$name,$size]+="$m "
            peak[$name,$size]+="$p "
            bytes[$name,$size]=$b
            if ((size == 255 && round == STARTS - 1)); then
                keys[$name]=$(key_bytes "$name")
            fi
            end_launch
        done
    done
    rm -rf "$dir"
done

med() { tr ' ' '\n' <<<"$1" | grep -v '^$' | median; }
mib() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }

if [[ " $SIZES " == *" 255 "* ]]; then
    echo "255 files (medians of $STARTS starts; bytes per Down: median of $KEYS keys)"
    printf '%-10s %14s %14s %12s %16s\n' program "start-up (ms)" "start-up bytes" "peak (MiB)" \
        "bytes per Down"
    for name in kestrelon "${peers[@]}"; do
        printf '%-10s %14s %14s %12s %16s\n' "$name" "$(med "${ms[$name,255]}")" \
            "${bytes[$name,255]}" "$(mib "$(med "${peak[$name,255]}")")" "${keys[$name]}"
    done
    echo
fi
echo "first full screen in ms / peak resident MiB (medians of $STARTS starts)"
header=$(printf '%-10s' program)
for size in $SIZES; do header+=$(printf ' %18s' "$size files"); done
echo "$header"
for name in kestrelon "${large_peers[@]}"; do
    line=$(printf '%-10s' "$name")
    for size in $SIZES; do
        line+=$(printf ' %18s' "$(med "${ms[$name,$size]}") / $(mib "$(med "${peak[$name,$size]}")")")
    done
    echo "$line"
done
