// What the child's foreground program is doing, read from the kernel: its process group
// (tcgetpgrp on the master), whether a process of that group waits for the terminal
// (/proc/PID/syscall: a read of the terminal, or poll/select/epoll while the terminal is among
// its files), its working directory (/proc/PID/cwd), and whether it is the user's shell itself.
// Also how long the child has been quiet.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// What /proc/PID/stat tells of a process: its group, and whether it has ended unreaped.
struct ProcessStat {
    pid_t group = -1;
    bool zombie = false;

    bool operator==(const ProcessStat&) const = default;
};

// The text of /proc/PID/stat ("123 (name) S 1 123 ..."); the name may hold blanks and ')'.
std::optional<ProcessStat> ParseProcessStat(std::string_view statText);

// The live processes of a process group (zombies left out), from /proc.
std::vector<pid_t> ProcessGroupMembers(pid_t group);

// The wait of a process group from the waits of its live processes. In `man ls`, `git log` or
// `ls | less` the pager waits for keys while the group's first process waits for it (or writes
// into its pipe): one process that waits for the terminal makes the group wait. Where none
// does, one that /proc cannot tell of leaves the group unknown; a group with no live process
// waits for nothing.
TerminalWait GroupWait(std::span<const TerminalWait> members);

struct ForegroundState {
    pid_t group = -1;  // the foreground process group; -1 when there is none
    TerminalWait wait = TerminalWait::Unknown;
    pid_t reader = -1;  // the process that waits for the terminal, if one does
    bool isUserShell = false;
    std::optional<std::string> workingDirectory;
};

// Reads the state of the foreground process group of the pseudo-terminal whose master is
// `masterFd` and whose slave is `slaveName`; `shellPid` is the user's shell. The group's
// leader is looked at first, then `likelyReader` (the reader found last time), and only then
// every process of the group. The working directory is the leader's, or the reader's where
// the leader has gone.
ForegroundState ReadForegroundState(int masterFd, const std::string& slaveName, pid_t shellPid,
                                    pid_t likelyReader = -1);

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
