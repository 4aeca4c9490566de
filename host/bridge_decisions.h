// The choices of the bridge, the modelled program that stands for the child on the PC, as pure
// functions over the state of the child's foreground program: when it may call the keyboard
// service, when a foreground program has started or ended, and whether it may type a change
// of directory into the user's shell.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/foreground_process.h"
#include "host/shell_integration.h"
#include "platform/machine_clock.h"

namespace kestrelon {

// How long the child must have written nothing before its wait counts: a program that waits
// for keys between bursts of drawing is not interrupted mid-drawing.
inline constexpr Nanoseconds kQuietMoment = std::chrono::milliseconds(100);
// The activation guard after a program start or end: 12 ticks, and the tick under way.
inline constexpr Nanoseconds kGuardSpan = TickTime(13);
// How often a busy child is looked at again while a pop-up request waits for it.
inline constexpr Nanoseconds kBusyRecheck = std::chrono::milliseconds(50);

struct ServiceCheck {
    TerminalWait wait = TerminalWait::Unknown;
    Nanoseconds quietFor{0};
    // The hotkey was pressed while the foreground program ran, so the request has waited
    // across its end.
    bool requestWaitedForProgram = false;
    // Since the bridge last reported a program start or end; nothing if it never did.
    std::optional<Nanoseconds> sinceReport;
};

enum class ServiceAction : uint8_t {
    Call,        // the child waits for a key: ask the keyboard service now
    AwaitQuiet,  // it waits but has written just now
    AwaitGuard,  // a request that waited for a program is held until the guard has run out
    ChildRuns,   // never while the child runs
};

struct ServiceDecision {
    ServiceAction action = ServiceAction::ChildRuns;
    Nanoseconds retryIn{0};  // when to look again (for the waiting actions)

    bool operator==(const ServiceDecision&) const = default;
};

ServiceDecision DecideKeyboardService(const ServiceCheck& check);

enum class ForegroundChange : uint8_t {
    None,
    Started,  // a program the bridge does not stand for yet has the terminal: DOS 4Bh
    Ended,    // the terminal went back to a program further out: DOS 4Ch
};

// `levels` are the process groups the bridge stands for, outermost (the user's shell) first;
// `foreground` is the group that has the terminal now (-1 for none, which changes nothing).
ForegroundChange DecideForegroundChange(std::span<const pid_t> levels, pid_t foreground);

struct DirectoryChangeCheck {
    bool exitPathChanged = false;
    bool foregroundIsUserShell = false;
    ShellPrompt prompt = ShellPrompt::Typed;
    TerminalWait wait = TerminalWait::Unknown;
};

enum class DirectoryChange : uint8_t {
    Type,        // type the cd into the shell
    LeaveAlone,  // another program, a line being typed, a command running: change nothing
};

DirectoryChange DecideDirectoryChange(const DirectoryChangeCheck& check);

// What the bridge types to move a POSIX shell to a directory: a blank (which keeps it out of
// the history), cd --, the path in single quotes with ' written as '\'', and Enter. Nothing
// for a path with control characters, which the shell's line editor would act on.
std::optional<std::string> DirectoryChangeInput(std::string_view hostDirectory);

}  // namespace kestrelon
