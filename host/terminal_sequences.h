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
// Ends whatever a program left unfinished: CAN cancels a control sequence or string (OSC,
// DCS, APC, PM, SOS); ST ends a DCS on a terminal that passes CAN into one (tmux does), and
// is nothing elsewhere.
inline constexpr std::string_view kEndControlStrings = "\x18\x1b\\";

}  // namespace kestrelon
