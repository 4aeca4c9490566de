// The POSIX calls of the terminal host, each wrapped once: a value or the errno it failed with.
// The calls it shares with the DOS file back end (UniqueFd, StatFd, OpenPath) are those of
// platform/dos/host_system_calls.h. A call that can be interrupted is not repeated here unless
// its wrapper says so: the caller decides, as a wait must look at the clock again. The signal
// handlers of terminal.cpp and what they call make their calls directly: only those are
// async-signal-safe.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <termios.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos/host_system_calls.h"
#include "platform/machine_clock.h"

namespace kestrelon::host {

// ppoll(2) over `fds` for at most `timeout` (nothing: no limit); how many are ready.
SysResult<int> Poll(std::span<pollfd> fds, std::optional<Nanoseconds> timeout);

// One read(2) or write(2): the count (0 at the end of input), or the errno, EINTR and EAGAIN
// included.
SysResult<size_t> ReadSome(int fd, std::span<char> buffer);
SysResult<size_t> WriteSome(int fd, std::string_view bytes);

SysResult<UniqueFd> OpenFile(const std::string& path, int flags, mode_t mode);
// close(2), for a descriptor whose close must be checked (a file just written).
SysStatus CloseFd(UniqueFd fd);
SysResult<struct stat> StatPath(const std::string& path);
SysResult<std::string> ReadLink(const std::string& path);

bool IsTerminal(int fd);
// The terminal device's name (ttyname_r(3)).
SysResult<std::string> TerminalName(int fd);
SysResult<termios> GetTerminalSettings(int fd);
SysStatus SetTerminalSettings(int fd, const termios& settings);
SysResult<winsize> GetWindowSize(int fd);
SysStatus SetWindowSize(int fd, const winsize& size);
// The foreground process group of the terminal (tcgetpgrp(3)).
SysResult<pid_t> ForegroundGroup(int fd);

struct PipeEnds {
    UniqueFd read;
    UniqueFd write;
};
SysResult<PipeEnds> OpenPipe(int flags);
// fcntl(2): O_NONBLOCK and the like added to the file status flags; FD_CLOEXEC set.
SysStatus AddStatusFlags(int fd, int flags);
SysStatus SetCloseOnExec(int fd);

// RLIMIT_NOFILE, the limit of open descriptors: getrlimit(2) and setrlimit(2).
SysResult<rlimit> GetDescriptorLimit();
SysStatus SetDescriptorLimit(const rlimit& limit);

// forkpty(3): the child's pid in the parent (its master in `master`), 0 in the child.
SysResult<pid_t> ForkPty(int& master, const termios* settings, const winsize& size);
// The slave's device name of a pseudo-terminal master (ptsname_r(3)).
SysResult<std::string> PtySlaveName(int master);
// execvp(3): returns only when the program could not be started.
SysStatus ExecSearchingPath(char* const argv[]);
// waitpid(2) without waiting, repeated on EINTR: the wait status once the child has ended.
SysResult<std::optional<int>> ReapIfEnded(pid_t pid);
SysStatus SendSignal(pid_t pid, int signalNumber);
SysStatus SetSignalAction(int signalNumber, const struct sigaction* action,
                          struct sigaction* previous);
SysStatus SetSignalMask(int how, const sigset_t& set, sigset_t* previous);
SysResult<UniqueFd> OpenSignalFd(const sigset_t& set, int flags);

}  // namespace kestrelon::host
