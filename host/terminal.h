// The real terminal's state while the program runs, each change with its undo: raw input,
// the alternate screen with the cursor hidden, and the restore on every way out (normal
// return, exception, termination signals, crashes). Also the checks before start, the size
// query and the resize notice.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <memory>
#include <optional>
#include <string>

#include "host/system_calls.h"
#include "host/terminal_renderer.h"

namespace kestrelon {

// The exit status when there is no terminal to run on.
inline constexpr int kNoTerminalExitStatus = 2;

// Why the program cannot run on this terminal, if it cannot: TERM unset or "dumb", or
// standard input or output not a terminal. `term` is null when TERM is unset.
std::optional<std::string> TerminalProblem(const char* term, bool inputIsTerminal,
                                           bool outputIsTerminal);

// TerminalProblem for this process: TERM from the environment and the two descriptors.
std::optional<std::string> CheckTerminal(int inputFd, int outputFd);

// The terminal's size in character cells; nothing if the descriptor cannot tell.
std::optional<TerminalSize> QueryTerminalSize(int fd);

// The terminal settings for the session: no echo, no line editing, no signals from keys
// (Ctrl+C, Ctrl+Z, Ctrl+\ arrive as keys), no flow control (Ctrl+S, Ctrl+Q), CR kept as
// CR; a read returns as soon as one byte is there.
termios RawSettings(const termios& original);

// Where a session draws.
enum class SessionScreen : uint8_t {
    Alternate,  // the alternate screen with the cursor hidden: the user's screen comes back
    Current,    // the screen the terminal shows, cursor as it is, output not translated: the
                // resident mode, where the child's output goes straight through and the child
                // picks its screens itself
};

// Holds the terminal in the program's state for as long as it lives; only one at a time.
class TerminalSession {
  public:
    // Raw mode, the alternate screen and the cursor hidden, with handlers that put the
    // terminal back if a signal ends the process. On the current screen the way out resets
    // the attributes, shows the cursor and turns off the input modes a program may have left
    // on (mouse reports, bracketed paste, application keys).
    // EBUSY while another session lives.
    static host::SysResult<std::unique_ptr<TerminalSession>> Open(
        int inputFd, int outputFd, SessionScreen screen = SessionScreen::Alternate);

    // A child to hang up before a signal ends this one, as a terminal emulator hangs up its
    // child when its window goes: SIGHUP to `pid`, its pseudo-terminal's master `masterFd`
    // closed (which hangs up the programs it runs), then a short wait to reap it. 0 and -1
    // for none.
    static void HangUpOnEndingSignal(pid_t pid, int masterFd);

    // A clean-up that a signal which ends the process runs first, before the terminal is put
    // back (for the files a killed program must not leave behind); it must be
    // async-signal-safe. Null for none.
    static void CleanUpOnEndingSignal(void (*cleanUp)());

    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;
    ~TerminalSession();

  private:
    TerminalSession() = default;
};

// SIGWINCH as a descriptor the main loop can poll: readable after a resize (or after the
// process was stopped and continued, when the screen must be drawn again).
class ResizeWatch {
  public:
    // EBUSY while another watch lives.
    static host::SysResult<std::unique_ptr<ResizeWatch>> Open();

    ResizeWatch(const ResizeWatch&) = delete;
    ResizeWatch& operator=(const ResizeWatch&) = delete;
    ~ResizeWatch();

    int Fd() const { return pipe_.read.get(); }

    // Whether a resize came since the last call; empties the descriptor.
    bool TakeResize();

  private:
    explicit ResizeWatch(host::PipeEnds pipe) : pipe_(std::move(pipe)) {}

    host::PipeEnds pipe_;  // the signal handler writes a byte to its write end
};

}  // namespace kestrelon
