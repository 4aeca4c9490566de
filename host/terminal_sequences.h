// The few control sequences the host sends to the terminal for its own state (ECMA-48 and
// the xterm private modes every terminal emulator in use understands).
#pragma once

#include <string_view>

namespace kestrelon {

inline constexpr std::string_view kEnterAlternateScreen = "\x1b[?1049h";
inline constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l";
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";
inline constexpr std::string_view kResetAttributes = "\x1b[m";
// Cursor home, then erase the whole screen in the current (reset) attributes.
inline constexpr std::string_view kHomeAndClear = "\x1b[H\x1b[2J";

}  // namespace kestrelon
