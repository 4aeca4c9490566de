#!/usr/bin/env bash
# Benchmarks of the resident mode, side by side with tmux and with no program in between:
#   1. throughput of `cat` of a large file (200 MB by default) through kestrelon, through tmux
#      and directly, with two readers of the terminal: one that throws the output away, and a
#      terminal that parses it (a detached tmux pane, 80x25), medians of 5 interleaved rounds;
#   2. the time from Ctrl+Ins to the full shell screen, beside the time of `kestrelon X` to its
#      first screen in the same directory;
#   3. the resident memory of kestrelon beside tmux's server and client, each over an idle sh;
#   4. the wake-ups (context switches) of an idle kestrelon over 10 seconds, no key, no output.
#
# KESTRELON=build/kestrelon bench/resident_bench.sh [megabytes] [throughput]
# (with `throughput`, only the first).

set -euo pipefail

KESTRELON=${KESTRELON:?path of the kestrelon binary}
# The programs start in a directory of their own, so a relative path would not find it.
KESTRELON=$(realpath "$KESTRELON")
[ -x "$KESTRELON" ] || { echo "no kestrelon binary at $KESTRELON" >&2; exit 1; }
MEGABYTES=${1:-200}
ONLY=${2:-}
WORK=$(mktemp -d)
trap 'for server in kestrelon-bench kestrelon-bench-pane kestrelon-bench-inner; do
          tmux -L "$server" kill-server 2>/dev/null || true
      done
      rm -rf "$WORK"' EXIT

# Printable lines of 79 characters, so that every terminal does the same work for each byte.
{ base64 -w 79 /dev/urandom || true; } | head -c $((MEGABYTES * 1000 * 1000)) >"$WORK/big.txt"
SIZE=$(stat -c %s "$WORK/big.txt")

export KESTRELON WORK SIZE ONLY
python3 -u - <<'PYTHON'
import os, pty, select, signal, statistics, struct, subprocess, fcntl, termios, time

KESTRELON = os.environ["KESTRELON"]
WORK = os.environ["WORK"]
SIZE = int(os.environ["SIZE"])
ONLY = os.environ["ONLY"]
ENV = {"HOME": WORK, "PATH": "/usr/bin:/bin", "TERM": "xterm-256color", "LANG": "C.UTF-8",
       "SHELL": "/bin/sh", "ENV": "", "PS1": "$ ", "KESTRELON_SOUND": "off"}
HOTKEY = b"\x1b[2;5~"
SHELL_UP = b"Press <Alt> <F10> for help"


class Terminal:
    """A program on a pseudo-terminal of 80x25 whose output is read as fast as it comes."""

    def __init__(self, argv, cwd=WORK):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(cwd)
            os.execve(argv[0], argv, ENV)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.seen = b""

    def read_until(self, text, limit=60.0):
        deadline = time.monotonic() + limit
        while text not in self.seen[-65536:]:
            if time.monotonic() > deadline:
                raise TimeoutError(text)
            ready, _, _ = select.select([self.fd], [], [], 0.1)
            if ready:
                try:
                    self.seen += os.read(self.fd, 65536)
                except OSError:
                    raise TimeoutError(text)
            self.seen = self.seen[-65536:]

    def drain_to_end(self):
        total = 0
        while True:
            try:
                chunk = os.read(self.fd, 1 << 20)
            except OSError:
                break
            if not chunk:
                break
            total += len(chunk)
        os.waitpid(self.pid, 0)
        return total

    def send(self, data):
        os.write(self.fd, data)

    def close(self):
        try:
            os.kill(self.pid, signal.SIGHUP)
            os.waitpid(self.pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass
        os.close(self.fd)


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def switches(pid):
    total = 0
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if "ctxt_switches" in line:
                total += int(line.split()[1])
    return total


def child_pids(pid):
    with open(f"/proc/{pid}/task/{pid}/children") as children:
        return [int(p) for p in children.read().split()]


def tmux_server_pid():
    out = os.popen("tmux -L kestrelon-bench display-message -p '#{pid}'").read().strip()
    return int(out)


def pane_run(argv):
    """Seconds until argv, run in a fresh pane of a detached tmux server, has ended: the pane
    parses every byte as a terminal does, and is the reader."""
    server = ["/usr/bin/tmux", "-L", "kestrelon-bench-pane"]
    command = " ".join("'%s'" % word for word in argv)
    command += "; /usr/bin/tmux -L kestrelon-bench-pane wait-for -S done"
    start = time.monotonic()
    subprocess.run(server + ["new-session", "-d", "-x", "80", "-y", "25", "-s", "run",
                             "-c", WORK, command], check=True, env=ENV)
    subprocess.run(server + ["wait-for", "done"], check=True, env=ENV)
    seconds = time.monotonic() - start
    subprocess.run(server + ["kill-session", "-t", "run"], env=ENV, stderr=subprocess.DEVNULL)
    return seconds


def discard_run(argv):
    start = time.monotonic()
    terminal = Terminal(argv)
    terminal.drain_to_end()
    seconds = time.monotonic() - start
    os.close(terminal.fd)
    return seconds


print("1. cat of a %d MB file to a terminal (medians of 5)" % (SIZE // 1000000))
cat = ["/bin/cat", f"{WORK}/big.txt"]
tmux = ["/usr/bin/tmux", "-f", "/dev/null", "new-session", "-x", "80", "-y", "25"] + cat
runs = {
    "directly": (cat, cat),
    "through kestrelon": ([KESTRELON, "--"] + cat, [KESTRELON, "--"] + cat),
    "through tmux": (tmux[:1] + ["-L", "kestrelon-bench"] + tmux[1:],
                     ["/usr/bin/env", "-u", "TMUX"] + tmux[:1] +
                     ["-L", "kestrelon-bench-inner"] + tmux[1:]),
}
# The pane's server stays up between runs (a session that sleeps holds it), so that its
# start is not counted.
subprocess.run(["/usr/bin/tmux", "-L", "kestrelon-bench-pane", "-f", "/dev/null",
                "new-session", "-d", "-s", "hold", "sleep 100000"], check=True, env=ENV)
discarded = {name: [] for name in runs}
parsed = {name: [] for name in runs}
for _ in range(5):
    for name, (discard_argv, pane_argv) in runs.items():
        discarded[name].append(discard_run(discard_argv))
        parsed[name].append(pane_run(pane_argv))
subprocess.run(["/usr/bin/tmux", "-L", "kestrelon-bench-pane", "kill-server"], env=ENV)
direct = statistics.median(parsed["directly"])
print("   %-18s %-22s %s" % ("", "output thrown away", "a terminal parses it"))
for name in runs:
    thrown, seen = statistics.median(discarded[name]), statistics.median(parsed[name])
    print("   %-18s %6.2f s %7.1f MB/s   %6.2f s %7.1f MB/s  %5.2fx direct" % (
        name, thrown, SIZE / thrown / 1e6, seen, SIZE / seen / 1e6, seen / direct))

if ONLY == "throughput":
    raise SystemExit(0)

print("2. time to the shell's full screen (best of 5)")
pops, starts = [], []
for _ in range(5):
    terminal = Terminal([KESTRELON])
    terminal.read_until(b"$ ")
    time.sleep(1.5)  # the guard armed by the installation's keep-resident call runs out
    terminal.seen = b""
    start = time.monotonic()
    terminal.send(HOTKEY)
    terminal.read_until(SHELL_UP)
    pops.append(time.monotonic() - start)
    terminal.close()

    start = time.monotonic()
    terminal = Terminal([KESTRELON, "X"])
    terminal.read_until(SHELL_UP)
    starts.append(time.monotonic() - start)
    terminal.close()
print("   Ctrl+Ins to the shell      %6.1f ms" % (min(pops) * 1000))
print("   kestrelon X to its screen  %6.1f ms" % (min(starts) * 1000))

print("3. resident memory over an idle sh")
terminal = Terminal([KESTRELON])
terminal.read_until(b"$ ")
time.sleep(1)
kestrelon_rss = rss_kib(terminal.pid)
print("   kestrelon                  %6d KiB" % kestrelon_rss)

print("4. wake-ups of an idle kestrelon over 10 s")
before = switches(terminal.pid)
time.sleep(10)
after = switches(terminal.pid)
print("   kestrelon                  %6d" % (after - before))
terminal.close()

tmux = Terminal(["/usr/bin/tmux", "-L", "kestrelon-bench", "-f", "/dev/null", "new-session",
                 "-x", "80", "-y", "25", "/bin/sh"])
tmux.read_until(b"$ ")
time.sleep(1)
server = tmux_server_pid()
print("   tmux server + client       %6d KiB (memory: %d + %d)" % (
    rss_kib(server) + rss_kib(tmux.pid), rss_kib(server), rss_kib(tmux.pid)))
before = switches(server) + switches(tmux.pid)
time.sleep(10)
after = switches(server) + switches(tmux.pid)
print("   tmux server + client wake-ups over 10 s: %d" % (after - before))
tmux.close()
os.system("tmux -L kestrelon-bench kill-server 2>/dev/null")
PYTHON
