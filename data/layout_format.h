// The full-screen layout format (screen/layout.h draws it). A layout is a byte stream of three
// sections, each ended by FEh, over linear cell positions (row x 80 + column, so column 80 is
// column 0 of the next row):
//   runs:       character, line, then ranges (first, last) below 64h; a character in 80h..BAh
//               runs down the column `line`, any other along the row `line`. A byte of 64h or
//               more where a range is expected starts the next group (or is the section's FEh).
//   texts:      64h + row selects a row; first, last and last - first + 1 character bytes.
//   attributes: 64h + row selects a row; first, last and one attribute for those cells.
#pragma once

#include <cstdint>
#include <span>

namespace kestrelon {

using ScreenLayout = std::span<const uint8_t>;

enum class LayoutByte : uint8_t {
    SectionEnd = 0xFE,     // ends each of the three sections
    RowSelect = 0x64,      // 64h + row selects a row; also the bound below which ranges lie
    LastRowSelect = 0x7C,  // selects row 24
    VerticalFirst = 0x80,  // run characters 80h..BAh (the vertical lines B3h, BAh) run down
    VerticalLast = 0xBA,
};

}  // namespace kestrelon
