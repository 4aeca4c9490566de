// The terminal's state for the session and its restore. A signal handler can reach only
// static storage, so the saved settings live in one record for the process, written before
// the handlers are installed; the handlers use only async-signal-safe calls, made directly (the
// wrappers of system_calls.h are not meant for a signal handler).
#include "host/terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "host/pty_child.h"

namespace kestrelon {

namespace {

// Signals that end the process (by request, or a crash): the terminal is put back first.
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGSEGV,
                                  SIGBUS,  SIGFPE, SIGILL, SIGABRT};

// kEnterAlternateScreen + kHideCursor, and kResetAttributes + kShowCursor +
// kLeaveAlternateScreen, as arrays a signal handler can write.
constexpr char kEnterSequence[] = "\x1b[?1049h\x1b[?25l";
constexpr char kLeaveSequence[] = "\x1b[m\x1b[?25h\x1b[?1049l";
// The way out from the current screen: attributes reset, cursor shown, normal cursor keys and
// keypad, mouse reports and bracketed paste off, and back from an alternate screen a program
// left on (1047, unlike 1049, does nothing on the normal screen).
constexpr char kLeaveCurrentSequence[] =
    "\x1b[m\x1b[?25h\x1b[?1l\x1b>\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l\x1b[?2004l"
    "\x1b[?1047l";

struct SessionRecord {
    volatile sig_atomic_t active = 0;
    int inputFd = -1;
    int outputFd = -1;
    termios original{};
    termios raw{};
    struct sigaction previous[std::size(kEndingSignals)]{};
    struct sigaction previousContinue {};
    bool atExitRegistered = false;
    SessionScreen screen = SessionScreen::Alternate;
    volatile sig_atomic_t hangUpPid = 0;
    void (*volatile cleanUp)() = nullptr;
    volatile sig_atomic_t hangUpMasterFd = -1;
};

SessionRecord gSession;
volatile sig_atomic_t gResizeWriteFd = -1;
struct sigaction gPreviousResize {};

void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t count = write(fd, data, size);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return;
        }
        data += count;
        size -= static_cast<size_t>(count);
    }
}

// Async-signal-safe.
void RestoreTerminal() {
    if (gSession.active == 0) {
        return;
    }
    gSession.active = 0;
    if (gSession.screen == SessionScreen::Current) {
        WriteAll(gSession.outputFd, kLeaveCurrentSequence, sizeof kLeaveCurrentSequence - 1);
    } else {
        WriteAll(gSession.outputFd, kLeaveSequence, sizeof kLeaveSequence - 1);
    }
    tcsetattr(gSession.inputFd, TCSANOW, &gSession.original);
}

void OnEndingSignal(int signalNumber) {
    const int savedErrno = errno;
    const auto child = static_cast<pid_t>(gSession.hangUpPid);
    if (child > 0) {
        kill(child, SIGHUP);
        kill(child, SIGCONT);
        if (gSession.hangUpMasterFd >= 0) {
            close(gSession.hangUpMasterFd);
        }
    }
    if (void (*cleanUp)() = gSession.cleanUp; cleanUp != nullptr) {
        cleanUp();
    }
    RestoreTerminal();
    if (child > 0) {
        [[maybe_unused]] const auto reaped = AwaitChildEnd(child, kHangupPatience);
    }
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
        if (kEndingSignals[i] == signalNumber) {
            sigaction(signalNumber, &gSession.previous[i], nullptr);
        }
    }
    // Unblocked by SA_NODEFER: the signal now takes its previous course (as a rule the
    // default: the process ends with this signal, and a crash leaves its core).
    raise(signalNumber);
    errno = savedErrno;
}

// Back from a stop: whoever had the terminal meanwhile may have changed it.
void OnContinue(int) {
    const int savedErrno = errno;
    if (gSession.active != 0) {
        tcsetattr(gSession.inputFd, TCSANOW, &gSession.raw);
        if (gSession.screen == SessionScreen::Alternate) {
            WriteAll(gSession.outputFd, kEnterSequence, sizeof kEnterSequence - 1);
        }
        kill(getpid(), SIGWINCH);
    }
    errno = savedErrno;
}

void RestoreAtExit() {
    RestoreTerminal();
}

void OnResize(int) {
    const int savedErrno = errno;
    const int fd = gResizeWriteFd;
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = write(fd, &byte, 1);
    }
    errno = savedErrno;
}

void EndSession() {
    RestoreTerminal();
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
        [[maybe_unused]] const auto restored =
            host::SetSignalAction(kEndingSignals[i], &gSession.previous[i], nullptr);
    }
    [[maybe_unused]] const auto restored =
        host::SetSignalAction(SIGCONT, &gSession.previousContinue, nullptr);
}

void InstallHandler(int signalNumber, void (*handler)(int), int flags, struct sigaction* previous) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    [[maybe_unused]] const auto installed = host::SetSignalAction(signalNumber, &action, previous);
}

}  // namespace

std::optional<std::string> TerminalProblem(const char* term, bool inputIsTerminal,
                                           bool outputIsTerminal) {
    if (term == nullptr || term[0] == '\0') {
        return "kestrelon: TERM is not set, so the terminal cannot be used; set TERM to the "
               "terminal's type";
    }
    if (std::strcmp(term, "dumb") == 0) {
        return "kestrelon: the terminal type \"dumb\" cannot show the screen; set TERM to the "
               "terminal's type";
    }
    if (!inputIsTerminal || !outputIsTerminal) {
        return "kestrelon: standard input and standard output must be a terminal";
    }
    return std::nullopt;
}

std::optional<std::string> CheckTerminal(int inputFd, int outputFd) {
    return TerminalProblem(std::getenv("TERM"), host::IsTerminal(inputFd),
                           host::IsTerminal(outputFd));
}

std::optional<TerminalSize> QueryTerminalSize(int fd) {
    const host::SysResult<winsize> size = host::GetWindowSize(fd);
    if (!size.ok() || size.value().ws_col == 0 || size.value().ws_row == 0) {
        return std::nullopt;
    }
    return TerminalSize{size.value().ws_col, size.value().ws_row};
}

termios RawSettings(const termios& original) {
    termios raw = original;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

host::SysResult<std::unique_ptr<TerminalSession>> TerminalSession::Open(int inputFd, int outputFd,
                                                                       SessionScreen screen) {
    if (gSession.active != 0) {
        return Failure(EBUSY);
    }
    const termios original = TRY(host::GetTerminalSettings(inputFd));
    gSession.inputFd = inputFd;
    gSession.outputFd = outputFd;
    gSession.original = original;
    gSession.raw = RawSettings(original);
    if (screen == SessionScreen::Current) {
        // The child's bytes pass through as they are: its own terminal has already turned
        // its line feeds into CR LF.
        gSession.raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    }
    gSession.screen = screen;
    gSession.hangUpPid = 0;
    gSession.hangUpMasterFd = -1;
    if (!gSession.atExitRegistered) {
        std::atexit(RestoreAtExit);
        gSession.atExitRegistered = true;
    }
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
        // A signal the process was told to ignore (SIGHUP under nohup) stays ignored.
        [[maybe_unused]] const auto looked =
            host::SetSignalAction(kEndingSignals[i], nullptr, &gSession.previous[i]);
        if (gSession.previous[i].sa_handler != SIG_IGN) {
            InstallHandler(kEndingSignals[i], OnEndingSignal, SA_RESETHAND | SA_NODEFER, nullptr);
        }
    }
    InstallHandler(SIGCONT, OnContinue, SA_RESTART, &gSession.previousContinue);

    gSession.active = 1;
    if (const host::SysStatus raw = host::SetTerminalSettings(inputFd, gSession.raw); !raw.ok()) {
        EndSession();
        return Failure(raw.error());
    }
    if (screen == SessionScreen::Alternate) {
        WriteAll(outputFd, kEnterSequence, sizeof kEnterSequence - 1);
    }
    return std::unique_ptr<TerminalSession>(new TerminalSession);
}

TerminalSession::~TerminalSession() {
    gSession.hangUpPid = 0;
    gSession.hangUpMasterFd = -1;
    EndSession();
}

void TerminalSession::HangUpOnEndingSignal(pid_t pid, int masterFd) {
    gSession.hangUpMasterFd = masterFd;
    gSession.hangUpPid = pid;
}

void TerminalSession::CleanUpOnEndingSignal(void (*cleanUp)()) {
    gSession.cleanUp = cleanUp;
}

host::SysResult<std::unique_ptr<ResizeWatch>> ResizeWatch::Open() {
    if (gResizeWriteFd >= 0) {
        return Failure(EBUSY);
    }
    host::PipeEnds pipe = TRY(host::OpenPipe(O_NONBLOCK | O_CLOEXEC));
    gResizeWriteFd = pipe.write.get();
    InstallHandler(SIGWINCH, OnResize, SA_RESTART, &gPreviousResize);
    return std::unique_ptr<ResizeWatch>(new ResizeWatch(std::move(pipe)));
}

ResizeWatch::~ResizeWatch() {
    [[maybe_unused]] const auto restored =
        host::SetSignalAction(SIGWINCH, &gPreviousResize, nullptr);
    gResizeWriteFd = -1;
}

bool ResizeWatch::TakeResize() {
    bool resized = false;
    char bytes[64];
    for (;;) {
        const host::SysResult<size_t> count = host::ReadSome(pipe_.read.get(), bytes);
        if (count.ok() && count.value() > 0) {
            resized = true;
            continue;
        }
        if (!count.ok() && count.error() == EINTR) {
            continue;
        }
        return resized;
    }
}

}  // namespace kestrelon
