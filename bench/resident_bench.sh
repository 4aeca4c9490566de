#!/usr/bin/env bash
# Benchmarks of the resident mode, side by side with tmux and with no program in between:
#   1. throughput of `cat` of a large file (200 MB by default) through kestrelon, through tmux
#      and directly, on a pseudo-terminal whose reader throws the output away;
#   2. the time from Ctrl+Ins to the full shell screen, beside the time of `kestrelon X` to its
#      first screen in the same directory;
#   3. the resident memory of kestrelon beside tmux's server and client, each over an idle sh;
#   4. the wake-ups (context switches) of an idle kestrelon over 10 seconds, no key, no output.
#
# KESTRELON=build/kestrelon bench/resident_bench.sh [megabytes]

set -euo pipefail

KESTRELON=${KESTRELON:?path of the kestrelon binary}
# The programs start in a directory of their own, so a relative path would not find it.
KESTRELON=$(realpath "$KESTRELON")
[ -x "$KESTRELON" ] || { echo "no kestrelon binary at $KESTRELON" >&2; exit 1; }
MEGABYTES=${1:-200}
WORK=$(mktemp -d)
trap 'tmux -L kestrelon-bench kill-server 2>/dev/null || true; rm -rf "$WORK"' EXIT

# Printable lines of 79 characters, so that every terminal does the same work for each byte.
{ base64 -w 79 /dev/urandom || true; } | head -c $((MEGABYTES * 1000 * 1000)) >"$WORK/big.txt"
SIZE=$(stat -c %s "$WORK/big.txt")

export KESTRELON WORK SIZE
python3 -u - <<'PYTHON'
import os, pty, select, signal, struct, fcntl, termios, time

KESTRELON = os.environ["KESTRELON"]
WORK = os.environ["WORK"]
SIZE = int(os.environ["SIZE"])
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


print("1. cat of a %d MB file to a terminal (best of 3)" % (SIZE // 1000000))
cat = ["/bin/cat", f"{WORK}/big.txt"]
runs = {
    "directly": cat,
    "through kestrelon": [KESTRELON, "--"] + cat,
    "through tmux": ["/usr/bin/tmux", "-L", "kestrelon-bench", "-f", "/dev/null",
                     "new-session", "-x", "80", "-y", "25"] + cat,
}
best = {name: float("inf") for name in runs}
for _ in range(3):
    for name, argv in runs.items():
        start = time.monotonic()
        terminal = Terminal(argv)
        terminal.drain_to_end()
        best[name] = min(best[name], time.monotonic() - start)
        os.close(terminal.fd)
for name, seconds in best.items():
    print("   %-18s %7.2f s  %7.1f MB/s" % (name, seconds, SIZE / seconds / 1e6))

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
