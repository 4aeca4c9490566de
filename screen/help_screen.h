// The two reference screens of the main loop: the full help screen (Alt+F10) and the card of
// the function keys (F10), which hands the key that closed it back to the dispatcher.
#pragma once

#include <array>
#include <string_view>

#include "screen/keyboard_input.h"

namespace kestrelon {

struct ScreenContext;

inline constexpr std::array<std::string_view, 9> keyCardLines = {
    "F1 - Read Directory",   "F2 - Disk Free Space", "F3 - System Pathnames",
    "F4 - Default Filespec", "F5 - Hide/Unhide",     "F6 - Protect/Unprotect",
    "F7 - Password Lock ",   "F8 - Printer Output",  "F9 - Time and Date",
};

// On the monochrome set: the help screen's bright red cells become bright, every other cell
// normal, and the headings and the bottom line reverse video. Nothing on the colour set.
void MonoHelpFixup(ScreenContext& shell);
// The help screen until a key, which is dropped; then the page again, the cursor kept.
void ShowHelp(ScreenContext& shell);
// The key card until a key; then the page again, the cursor kept. Returns the key.
Key ShowKeyCard(ScreenContext& shell);

}  // namespace kestrelon
