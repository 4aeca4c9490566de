// The primitives every screen of the shell is drawn with: strings, rectangle fills, attribute
// runs and scrolling, written straight into the text page through CellAddress. Cells that
// would fall outside the 2000 cells of the page are dropped, so no primitive writes past it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "screen/screen_types.h"
#include "screen/video_state.h"

namespace kestrelon {

struct ScreenContext;

inline constexpr size_t kMessageTextSize = 80;

struct DrawState {
    ScreenRect windowRect{};
    uint8_t batchDraw = kFlagClear;  // FFh: a window is drawn with the display already off
    uint8_t attrTitle = kAttrTitleLoad;
    uint16_t frameInnerWidth = 0;  // inner width of the frame whose divider was drawn last
    std::array<char, kMessageTextSize> messageText{};  // zero-terminated text of row 24
    uint64_t cellsWritten = 0;  // every character or attribute store into the page
};

// Offset of the cell in the page (row x 160 + column x 2); stored in videoOffset.
uint16_t CellAddress(ScreenContext& shell, ScreenPos pos);

// The characters in attrCurrent from pos on, running on into the next row; waits for retrace.
void PutString(ScreenContext& shell, ScreenPos pos, std::string_view text);
// The same in the attribute given; attrCurrent is left as it is.
void PutString(ScreenContext& shell, ScreenPos pos, std::string_view text, uint8_t attribute);
// Blanks in the attribute over the rectangle. A one-row fill waits for retrace; a taller one
// switches the display off around itself unless batchDraw is set.
void FillRect(ScreenContext& shell, ScreenPos topLeft, ScreenPos bottomRight, uint8_t attribute);
// Blanks from pos to column 76 of its row: 17h on colour, attrNormal on the monochrome set.
void ClearLineTail(ScreenContext& shell, ScreenPos pos);
// Sets the attribute of count cells from pos, characters kept; waits for retrace.
void PaintAttr(ScreenContext& shell, ScreenPos pos, uint8_t attribute, uint16_t count);
// Each row takes the row below it; the bottom row becomes blanks in attrCurrent.
void ScrollRectUp(ScreenContext& shell, ScreenPos topLeft, ScreenPos bottomRight);

// Stores into the cell at a page offset from CellAddress; an offset past the page is dropped.
void WriteCell(ScreenContext& shell, uint16_t offset, uint8_t character, uint8_t attribute);
void WriteAttribute(ScreenContext& shell, uint16_t offset, uint8_t attribute);
void WriteCharacter(ScreenContext& shell, uint16_t offset, uint8_t character);

// The text up to its terminating zero (or the whole view when it has none).
std::string_view ZeroTerminated(std::string_view text);

}  // namespace kestrelon
