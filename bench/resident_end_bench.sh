#!/usr/bin/env bash
# How fast the resident run ends with the pop-up up: after its terminal is closed with SIGHUP
# ignored (tmux kill-pane), and after SIGTERM. Kestrelon runs under a parent that records when
# it has reaped it; the time runs from the close or the signal until kestrelon is reaped and
# its shell is gone too (kestrelon reaps it). The processes are polled every 5 ms; each pane
# is 80x25 in tmux. Medians of ROUNDS runs; a run that does not end is cut off at LIMIT_S.
#
#   bench/resident_end_bench.sh [path/to/kestrelon]      (default: build/kestrelon)
#   ROUNDS=5 LIMIT_S=10 bench/resident_end_bench.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
kestrelon=$(realpath "${1:-$root/build/kestrelon}")
[ -x "$kestrelon" ] || { echo "no kestrelon binary at $kestrelon (run scripts/build)" >&2; exit 1; }
ROUNDS=${ROUNDS:-5}
LIMIT_S=${LIMIT_S:-10}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The parent: SIGHUP ignored (kestrelon inherits that), a child subreaper, so that a shell that
# kestrelon leaves behind is adopted here and never reaped; it writes kestrelon's pid, then the
# time it reaped it.
cat >"$work/reaper.pl" <<'PERL'
use Time::HiRes qw(time);
require "syscall.ph";
$SIG{HUP} = 'IGNORE';
syscall(&SYS_prctl, 36, 1) == 0 or die "PR_SET_CHILD_SUBREAPER: $!";
my ($work, @command) = @ARGV;
my $pid = fork() // die "fork: $!";
if ($pid == 0) { exec(@command) or die "exec: $!"; }
open(my $out, '>', "$work/pid") or die; print $out "$pid\n"; close($out);
waitpid($pid, 0);
open($out, '>', "$work/reaped") or die; printf $out "%d\n", time() * 1000; close($out);
sleep 60;
PERL

now_ms() { date +%s%3N; }

tmx() { tmux -L "$socket" -f /dev/null "$@"; }

# run WAY ROUND: prints the milliseconds from the close or the signal to the end. It runs in a
# subshell of its own, whose end takes its processes with it.
run() {
    local way=$1 start
    socket="kestrelon-bench-end-$$-$1-$2" reaper="" shell=""
    trap 'tmx kill-server 2>/dev/null || true
          kill -KILL $reaper $shell $(cat "$work/pid" 2>/dev/null) 2>/dev/null || true' EXIT
    rm -f "$work/pid" "$work/reaped"
    tmx new-session -d -s bench -x 80 -y 25 -c "$work" \
        "env -i HOME=$work PATH=/usr/bin:/bin TERM=xterm-256color LANG=C.UTF-8 SHELL=/bin/sh \
         ENV= PS1='\$ ' KESTRELON_SOUND=off perl $work/reaper.pl $work $kestrelon"
    reaper=$(tmx display-message -p -t bench '#{pane_pid}')
    until [ -s "$work/pid" ] && tmx capture-pane -p -t bench | grep -qF "press <Ctrl><Ins>"; do
        sleep 0.05
    done
    local pid
    pid=$(cat "$work/pid")
    until shell=$(pgrep -P "$pid"); do sleep 0.05; done
    # The activation guard of the installation, then Ctrl+Ins until the shell comes.
    sleep 2
    until tmx capture-pane -p -t bench | grep -qF "Press <Alt> <F10>"; do
        tmx send-keys -t bench C-IC
        sleep 0.5
    done
    start=$(now_ms)
    if [ "$way" = closed ]; then
        tmx kill-pane -t bench
    else
        kill -TERM "$pid"
    fi
    while ! [ -s "$work/reaped" ] || [ -e "/proc/$shell" ]; do
        if (($(now_ms) - start > LIMIT_S * 1000)); then
            echo ">$((LIMIT_S * 1000))"
            return 0
        fi
        sleep 0.005
    done
    echo $(($(now_ms) - start))
}

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

printf '%-40s %10s\n' "with the pop-up up" "ended (ms)"
for way in closed sigterm; do
    times=()
    for ((round = 0; round < ROUNDS; round++)); do
        times+=("$(run "$way" "$round")")
    done
    label="terminal closed, SIGHUP ignored"
    [ "$way" = sigterm ] && label="SIGTERM"
    printf '%-40s %10s\n' "$label" "$(printf '%s\n' "${times[@]}" | median)"
done
