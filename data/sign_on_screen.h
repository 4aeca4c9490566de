// The sign-on screen shown at installation: an 80x25 text page in a red double frame with the
// product name in block letters, the version and the hotkey line.
#pragma once

#include "data/text_page.h"

namespace kestrelon {

extern const TextScreen signOnScreen;

// Where its parts stand, for the code that shows it and for tests.
inline constexpr int kSignOnFrameTop = 1;
inline constexpr int kSignOnFrameBottom = 22;
inline constexpr int kSignOnLetterTop = 2;
inline constexpr int kSignOnLetterRows = 8;
inline constexpr int kSignOnLetterLeft = 2;
inline constexpr int kSignOnLetterRight = 72;
inline constexpr int kSignOnHotkeyRow = 21;
inline constexpr uint8_t kSignOnFrameAttr = 0x4F;  // bright white on red
inline constexpr uint8_t kSignOnTextAttr = 0x4E;   // yellow on red
inline constexpr uint8_t kSignOnOuterAttr = 0x07;  // rows 0, 23 and 24

}  // namespace kestrelon
