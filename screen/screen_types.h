// The text page as the shell addresses it: cell positions, the 80x25 page and the attribute
// values the screens use.
#pragma once

#include <cstdint>

#include "data/text_page.h"

namespace kestrelon {

// A cell of the page: row (0..24) in the high byte, column (0..79) in the low byte. Addressing
// is linear, so column 80 names column 0 of the next row.
struct ScreenPos {
    uint8_t row = 0;
    uint8_t column = 0;

    constexpr uint16_t Word() const { return static_cast<uint16_t>(row << 8 | column); }
    static constexpr ScreenPos FromWord(uint16_t word) {
        return ScreenPos{static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
    }
    constexpr bool operator==(const ScreenPos&) const = default;
};

// A rectangle: top-left and bottom-right, both inclusive.
struct ScreenRect {
    ScreenPos topLeft;
    ScreenPos bottomRight;
    constexpr bool operator==(const ScreenRect&) const = default;
};

// Attributes the screens name directly (background in the high nibble, foreground low).
inline constexpr uint8_t kAttrBlack = 0x00;          // outer border of the main screen
inline constexpr uint8_t kAttrMonoNormal = 0x07;     // monochrome scheme: plain text
inline constexpr uint8_t kAttrMonoHighlight = 0x0F;  // monochrome scheme: accents
inline constexpr uint8_t kAttrMonoWindow = 0x70;     // monochrome scheme: windows, message line
inline constexpr uint8_t kAttrFrame = 0x17;          // white on blue: main frame, list area
inline constexpr uint8_t kAttrLabel = 0x1E;          // yellow on blue: prompt labels, path
inline constexpr uint8_t kAttrResponse = 0x70;       // black on grey: typed responses
inline constexpr uint8_t kAttrTitleLoad = 0x1E;      // frame titles until a window sets them

}  // namespace kestrelon
