// A resident copy owns the terminal it runs its child on, and marks it in the child's
// environment. A copy started later on that same terminal finds the mark and refuses, as a
// second installation does; one started on another terminal (a multiplexer's pane, a new
// pseudo-terminal inside the child) installs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kestrelon {

// The variable that names the pseudo-terminal an installed copy owns.
inline constexpr std::string_view kOwnedTerminalVariable = "KESTRELON_PTY";

enum class Nesting : uint8_t {
    Install,  // no copy owns this terminal
    Refuse,   // the copy that owns it is already installed
};

// `mark` is the variable's value (null when unset); `terminal` the device name of this
// process's terminal (null when it has none).
Nesting DecideNesting(const char* mark, const char* terminal);

// DecideNesting for this process: the variable, and the terminal of standard input.
Nesting CheckNesting();

// The variable to set in the child that runs on `slaveName`.
std::pair<std::string, std::string> OwnedTerminalMark(const std::string& slaveName);

}  // namespace kestrelon
