// The bridge's decisions. They see only values, so every rule is tested with made-up states.
#include "host/bridge_decisions.h"

#include <algorithm>

namespace kestrelon {

ServiceDecision DecideKeyboardService(const ServiceCheck& check) {
    // Where /proc cannot tell, a quiet child counts as waiting.
    if (check.wait == TerminalWait::Runs) {
        return {ServiceAction::ChildRuns, kBusyRecheck};
    }
    if (check.quietFor < kQuietMoment) {
        return {ServiceAction::AwaitQuiet, kQuietMoment - check.quietFor};
    }
    if (check.requestWaitedForProgram && check.sinceReport && *check.sinceReport < kGuardSpan) {
        return {ServiceAction::AwaitGuard, kGuardSpan - *check.sinceReport};
    }
    return {ServiceAction::Call, Nanoseconds{0}};
}

ForegroundChange DecideForegroundChange(std::span<const pid_t> levels, pid_t foreground) {
    if (foreground <= 0 || levels.empty() || levels.back() == foreground) {
        return ForegroundChange::None;
    }
    const bool further =
        std::find(levels.begin(), levels.end() - 1, foreground) != levels.end() - 1;
    return further ? ForegroundChange::Ended : ForegroundChange::Started;
}

DirectoryChange DecideDirectoryChange(const DirectoryChangeCheck& check) {
    if (!check.exitPathChanged || !check.foregroundIsUserShell ||
        check.prompt != ShellPrompt::EmptyPrompt || check.wait == TerminalWait::Runs) {
        return DirectoryChange::LeaveAlone;
    }
    return DirectoryChange::Type;
}

std::optional<std::string> DirectoryChangeInput(std::string_view hostDirectory) {
    if (hostDirectory.empty()) {
        return std::nullopt;
    }
    std::string input = " cd -- '";
    for (const char c : hostDirectory) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return std::nullopt;
        }
        if (c == '\'') {
            input += "'\\''";
        } else {
            input += c;
        }
    }
    input += "'\r";
    return input;
}

}  // namespace kestrelon
