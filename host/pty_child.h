// The interrupted program of the resident mode: the user's shell (or a given command) in a
// pseudo-terminal of the real terminal's size. The child is owned: when its owner goes, the
// child is hung up as a terminal emulator hangs up a closed window.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/system_calls.h"
#include "host/terminal_renderer.h"

namespace kestrelon {

// The exit status a shell reports for a waited-for process: its code, or 128 + the signal
// that ended it.
int ExitStatusOf(int waitStatus);

// How long a hung-up child is given to end before it is left to init: a shell ends on SIGHUP
// within milliseconds; one that ignores it ends when its terminal fails it.
inline constexpr std::chrono::milliseconds kHangupPatience{500};

// Reaps `pid` once it has ended, looking every few milliseconds for at most `patience`; its
// wait status, or nothing if it still runs. Async-signal-safe (waitpid and nanosleep only), so
// that a signal handler can reap the child before the process ends.
std::optional<int> AwaitChildEnd(pid_t pid, std::chrono::milliseconds patience);

// What to run: the words after "--" when there are any, otherwise $SHELL, otherwise /bin/sh.
std::vector<std::string> ChildCommand(const std::vector<std::string>& afterDashes,
                                      const char* shell);

struct ChildOptions {
    std::vector<std::string> command;
    TerminalSize size;
    // The line discipline the child starts with (the user's own settings); none for the
    // kernel's defaults.
    std::optional<termios> settings;
    // Variables set in the child's environment, over the inherited ones.
    std::vector<std::pair<std::string, std::string>> environment;
    // When set, a variable of this name in the child names the child's own terminal device.
    std::string terminalNameVariable;
    // When set, the child's limit of open descriptors (the one the user had, where the run
    // raised its own).
    std::optional<rlimit> descriptorLimit;
};

class PtyChild {
  public:
    // Opens a pseudo-terminal and starts the command on its slave side, as session leader
    // with the slave as controlling terminal. A command that cannot be executed ends the
    // child with status 127 after a message on the pseudo-terminal, as a shell does.
    static host::SysResult<std::unique_ptr<PtyChild>> Spawn(const ChildOptions& options);

    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;
    // Hangs the child up if it still runs, closes the master and reaps the child (waiting at
    // most kHangupPatience for it).
    ~PtyChild();

    // Non-blocking, close-on-exec.
    int MasterFd() const { return master_.get(); }
    pid_t Pid() const { return pid_; }
    // The slave's device name ("/dev/pts/7").
    const std::string& SlaveName() const { return slaveName_; }

    // Sets the window size; the kernel tells the foreground process group (SIGWINCH).
    void Resize(TerminalSize size);

    // The child's exit status once it has ended (reaped here); nothing while it runs.
    std::optional<int> PollExit();
    std::optional<int> ExitStatus() const { return exitStatus_; }

    // SIGHUP to the child, then SIGCONT so that a stopped child sees it.
    void Hangup();

  private:
    PtyChild(int masterFd, pid_t pid, std::string slaveName)
        : master_(masterFd), pid_(pid), slaveName_(std::move(slaveName)) {}

    host::UniqueFd master_;
    pid_t pid_;
    std::string slaveName_;
    std::optional<int> exitStatus_;
};

}  // namespace kestrelon
