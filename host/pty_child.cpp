// The child in its pseudo-terminal: forkpty, the window size, the hang-up and the reaping.
#include "host/pty_child.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kestrelon {

namespace {

winsize WindowSize(TerminalSize size) {
    winsize window{};
    window.ws_row = static_cast<unsigned short>(size.rows);
    window.ws_col = static_cast<unsigned short>(size.columns);
    return window;
}

// In the forked child, before exec: signals as a freshly started program expects them.
void ResetSignals() {
    sigset_t none;
    sigemptyset(&none);
    [[maybe_unused]] const auto unblocked = host::SetSignalMask(SIG_SETMASK, none, nullptr);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        if (signalNumber != SIGKILL && signalNumber != SIGSTOP) {
            // Numbers that name no signal fail, as they did with signal(2).
            [[maybe_unused]] const auto reset =
                host::SetSignalAction(signalNumber, &standard, nullptr);
        }
    }
}

[[noreturn]] void ExecChild(const ChildOptions& options, std::vector<char*>& argv) {
    ResetSignals();
    for (const auto& [name, value] : options.environment) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    if (!options.terminalNameVariable.empty()) {
        if (const host::SysResult<std::string> name = host::TerminalName(STDIN_FILENO); name.ok()) {
            setenv(options.terminalNameVariable.c_str(), name.value().c_str(), 1);
        }
    }
    // The size comes from the terminal itself, and changes.
    unsetenv("LINES");
    unsetenv("COLUMNS");
    if (options.descriptorLimit) {
        [[maybe_unused]] const host::SysStatus limited =
            host::SetDescriptorLimit(*options.descriptorLimit);
    }
    const int error = host::ExecSearchingPath(argv.data()).error();
    std::fprintf(stderr, "kestrelon: %s: %s\r\n", argv[0], std::strerror(error));
    _exit(error == ENOENT ? 127 : 126);
}

}  // namespace

// Called from a signal handler too: only async-signal-safe calls, made directly.
std::optional<int> AwaitChildEnd(pid_t pid, std::chrono::milliseconds patience) {
    constexpr long kLookEveryNs = 2'000'000;
    const timespec step{0, kLookEveryNs};
    long long waitedNs = 0;
    for (;;) {
        int status = 0;
        const pid_t reaped = waitpid(pid, &status, WNOHANG);
        if (reaped == pid) {
            return status;
        }
        if ((reaped < 0 && errno != EINTR) ||
            waitedNs >= std::chrono::nanoseconds(patience).count()) {
            return std::nullopt;  // not our child (any more), or it outlived the patience
        }
        nanosleep(&step, nullptr);
        waitedNs += kLookEveryNs;
    }
}

int ExitStatusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) {
        return WEXITSTATUS(waitStatus);
    }
    if (WIFSIGNALED(waitStatus)) {
        return 128 + WTERMSIG(waitStatus);
    }
    return 1;
}

std::vector<std::string> ChildCommand(const std::vector<std::string>& afterDashes,
                                      const char* shell) {
    if (!afterDashes.empty()) {
        return afterDashes;
    }
    if (shell != nullptr && shell[0] != '\0') {
        return {shell};
    }
    return {"/bin/sh"};
}

host::SysResult<std::unique_ptr<PtyChild>> PtyChild::Spawn(const ChildOptions& options) {
    if (options.command.empty()) {
        return Failure(EINVAL);
    }
    // Everything the child needs is prepared before the fork.
    std::vector<char*> argv;
    for (const std::string& word : options.command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);

    int masterFd = -1;
    const pid_t pid = TRY(host::ForkPty(masterFd, options.settings ? &*options.settings : nullptr,
                                        WindowSize(options.size)));
    if (pid == 0) {
        ExecChild(options, argv);
    }
    [[maybe_unused]] const auto nonBlocking = host::AddStatusFlags(masterFd, O_NONBLOCK);
    [[maybe_unused]] const auto closeOnExec = host::SetCloseOnExec(masterFd);
    const host::SysResult<std::string> name = host::PtySlaveName(masterFd);
    return std::unique_ptr<PtyChild>(
        new PtyChild(masterFd, pid, name.ok() ? name.value() : std::string()));
}

PtyChild::~PtyChild() {
    if (!PollExit()) {
        Hangup();
    }
    // Closing the master hangs up the programs the child runs, and fails a child that waits
    // on its terminal.
    master_ = host::UniqueFd();
    if (!exitStatus_) {
        if (const std::optional<int> status = AwaitChildEnd(pid_, kHangupPatience)) {
            exitStatus_ = ExitStatusOf(*status);
        }
    }
}

void PtyChild::Resize(TerminalSize size) {
    [[maybe_unused]] const auto set = host::SetWindowSize(master_.get(), WindowSize(size));
}

std::optional<int> PtyChild::PollExit() {
    if (exitStatus_) {
        return exitStatus_;
    }
    if (const host::SysResult<std::optional<int>> reaped = host::ReapIfEnded(pid_);
        reaped.ok() && reaped.value()) {
        exitStatus_ = ExitStatusOf(*reaped.value());
    }
    return exitStatus_;
}

void PtyChild::Hangup() {
    if (exitStatus_) {
        return;
    }
    [[maybe_unused]] const auto hungUp = host::SendSignal(pid_, SIGHUP);
    [[maybe_unused]] const auto continued = host::SendSignal(pid_, SIGCONT);
}

}  // namespace kestrelon
