// What the child's foreground program is doing, read from the kernel: its process group
// (tcgetpgrp on the master), whether it waits for the terminal (/proc/PID/syscall: a read of
// the terminal, or poll/select/epoll while the terminal is among its files), its working
// directory (/proc/PID/cwd), and whether it is the user's shell itself. Also how long the
// child has been quiet.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/machine_clock.h"

namespace kestrelon {

enum class TerminalWait : uint8_t {
    Reads,    // blocked in a read of the terminal
    Polls,    // blocked in poll, select or epoll, with the terminal among its files
    Runs,     // running, or blocked in anything else (sleep, a pipe, the disk)
    Unknown,  // /proc cannot tell (another user's process, one that is gone)
};

// The wait of a process from the text of /proc/PID/syscall ("0 0x3 0x7ffd... ..." while in
// read on descriptor 3, "running" while it runs). `isTerminal` says whether a descriptor of
// the process is the terminal.
TerminalWait ClassifySyscall(std::string_view syscallText,
                             const std::function<bool(int fd)>& isTerminal);

struct ForegroundState {
    pid_t group = -1;  // the foreground process group; -1 when there is none
    TerminalWait wait = TerminalWait::Unknown;
    bool isUserShell = false;
    std::optional<std::string> workingDirectory;
};

// Reads the state of the foreground process group of the pseudo-terminal whose master is
// `masterFd` and whose slave is `slaveName`; `shellPid` is the user's shell. The group's
// leader stands for the group.
ForegroundState ReadForegroundState(int masterFd, const std::string& slaveName, pid_t shellPid);

// The working directory of a process, if /proc shows it.
std::optional<std::string> WorkingDirectoryOf(pid_t pid);

// The child is quiet when it has written nothing for a moment.
class OutputQuietness {
  public:
    void NoteOutput(Nanoseconds now) { lastOutput_ = now; }
    Nanoseconds QuietFor(Nanoseconds now) const { return now - lastOutput_; }
    Nanoseconds LastOutput() const { return lastOutput_; }

  private:
    Nanoseconds lastOutput_{0};
};

}  // namespace kestrelon
