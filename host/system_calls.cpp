// The terminal host's POSIX calls.
#include "host/system_calls.h"

#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace kestrelon::host {

namespace {

// Fits calls that return 0 on success and set errno on failure. errno is read at once, before
// another call can overwrite it.
SysStatus Checked(int returned) {
    if (returned != 0) {
        return Failure(errno);
    }
    return {};
}

}  // namespace

SysResult<int> Poll(std::span<pollfd> fds, std::optional<Nanoseconds> timeout) {
    timespec wait{};
    if (timeout) {
        // ppoll rejects a negative time with EINVAL, so a deadline already passed becomes a poll
        // that doesn't wait.
        const Nanoseconds left = std::max(Nanoseconds{0}, *timeout);
        wait.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
        // tv_nsec must stay below one second: 1'500'000'000 ns splits into 1 s and 500'000'000 ns.
        wait.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
    }
    // A null time waits without limit, and the null mask leaves the signal mask alone. A result of
    // 0 means the time ran out; a signal's EINTR is returned as a failure.
    const int ready = ppoll(fds.data(), fds.size(), timeout ? &wait : nullptr, nullptr);
    if (ready < 0) {
        return Failure(errno);
    }
    return ready;
}

// A count of 0 for a non-empty buffer is end of file, not an error. EINTR and EAGAIN are left to
// the caller.
SysResult<size_t> ReadSome(int fd, std::span<char> buffer) {
    const ssize_t count = read(fd, buffer.data(), buffer.size());
    if (count < 0) {
        return Failure(errno);
    }
    return static_cast<size_t>(count);
}

// The count may be less than the bytes given; the caller must send the rest itself.
SysResult<size_t> WriteSome(int fd, std::string_view bytes) {
    const ssize_t count = write(fd, bytes.data(), bytes.size());
    if (count < 0) {
        return Failure(errno);
    }
    return static_cast<size_t>(count);
}

SysResult<UniqueFd> OpenFile(const std::string& path, int flags, mode_t mode) {
    const int fd = open(path.c_str(), flags, mode);
    if (fd < 0) {
        return Failure(errno);
    }
    return UniqueFd(fd);
}

SysStatus CloseFd(UniqueFd fd) {
    // Ownership is given up before the close, so the number isn't closed again when fd is
    // destroyed.
    return Checked(close(fd.release()));
}

SysResult<struct stat> StatPath(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return Failure(errno);
    }
    return status;
}

SysResult<std::string> ReadLink(const std::string& path) {
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0) {
        return Failure(errno);
    }
    // readlink neither terminates the text nor reports truncation, so a full buffer counts as cut
    // off, even if the target fitted exactly.
    if (static_cast<size_t>(length) == target.size()) {
        return Failure(ENAMETOOLONG);  // cut off
    }
    target.resize(static_cast<size_t>(length));
    return target;
}

bool IsTerminal(int fd) {
    return isatty(fd) == 1;
}

SysResult<std::string> TerminalName(int fd) {
    char name[256];
    // ttyname_r returns the error number itself, so errno isn't consulted here.
    if (const int error = ttyname_r(fd, name, sizeof name); error != 0) {
        return Failure(error);
    }
    return std::string(name);
}

SysResult<termios> GetTerminalSettings(int fd) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) {
        return Failure(errno);
    }
    return settings;
}

SysStatus SetTerminalSettings(int fd, const termios& settings) {
    return Checked(tcsetattr(fd, TCSANOW, &settings));
}

SysResult<winsize> GetWindowSize(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0) {
        return Failure(errno);
    }
    return size;
}

SysStatus SetWindowSize(int fd, const winsize& size) {
    return Checked(ioctl(fd, TIOCSWINSZ, &size));
}

SysResult<pid_t> ForegroundGroup(int fd) {
    const pid_t group = tcgetpgrp(fd);
    if (group < 0) {
        return Failure(errno);
    }
    return group;
}

SysResult<PipeEnds> OpenPipe(int flags) {
    int fds[2];
    if (pipe2(fds, flags) != 0) {
        return Failure(errno);
    }
    return PipeEnds{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

SysStatus AddStatusFlags(int fd, int flags) {
    // F_SETFL replaces the status flags, so the current ones are read first and kept.
    const int current = fcntl(fd, F_GETFL);
    if (current < 0) {
        return Failure(errno);
    }
    return Checked(fcntl(fd, F_SETFL, current | flags));
}

SysStatus SetCloseOnExec(int fd) {
    return Checked(fcntl(fd, F_SETFD, FD_CLOEXEC));
}

SysResult<rlimit> GetDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return Failure(errno);
    }
    return limit;
}

SysStatus SetDescriptorLimit(const rlimit& limit) {
    return Checked(setrlimit(RLIMIT_NOFILE, &limit));
}

SysResult<pid_t> ForkPty(int& master, const termios* settings, const winsize& size) {
    winsize window = size;
    termios copy{};
    if (settings != nullptr) {
        copy = *settings;
    }
    // Returns in both processes: 0 in the child, whose standard streams are now the terminal, and
    // the child's pid in the parent, where master is a plain descriptor nobody owns yet.
    const pid_t pid = forkpty(&master, nullptr, settings != nullptr ? &copy : nullptr, &window);
    if (pid < 0) {
        return Failure(errno);
    }
    return pid;
}

SysResult<std::string> PtySlaveName(int master) {
    char name[128] = {};
    if (ptsname_r(master, name, sizeof name) != 0) {
        return Failure(errno);
    }
    return std::string(name);
}

SysStatus ExecSearchingPath(char* const argv[]) {
    // Returns only on failure. argv must end with a null pointer.
    execvp(argv[0], argv);
    return Failure(errno);
}

SysResult<std::optional<int>> ReapIfEnded(pid_t pid) {
    int status = 0;
    pid_t reaped = 0;
    do {
        reaped = waitpid(pid, &status, WNOHANG);
    } while (reaped < 0 && errno == EINTR);
    if (reaped < 0) {
        return Failure(errno);
    }
    // With WNOHANG, waitpid gives 0 while the child runs, which becomes nullopt. The status is the
    // raw wait status (exit code 3 arrives as 768), and pid must name one child: for -1 the reaped
    // pid would never match and its status would be lost.
    return reaped == pid ? std::optional(status) : std::nullopt;
}

SysStatus SendSignal(pid_t pid, int signalNumber) {
    return Checked(kill(pid, signalNumber));
}

SysStatus SetSignalAction(int signalNumber, const struct sigaction* action,
                          struct sigaction* previous) {
    return Checked(sigaction(signalNumber, action, previous));
}

SysStatus SetSignalMask(int how, const sigset_t& set, sigset_t* previous) {
    return Checked(sigprocmask(how, &set, previous));
}

SysResult<UniqueFd> OpenSignalFd(const sigset_t& set, int flags) {
    // The -1 asks for a new descriptor. The signals in the set must also be blocked, or they are
    // still delivered the ordinary way.
    const int fd = signalfd(-1, &set, flags);
    if (fd < 0) {
        return Failure(errno);
    }
    return UniqueFd(fd);
}

}  // namespace kestrelon::host
