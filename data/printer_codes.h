// The printer output window's reference table: common dot-matrix control codes in decimal,
// the label padded with blanks and the code or codes from the 21st character on.
#pragma once

#include <array>
#include <string_view>

namespace kestrelon {

inline constexpr std::array<std::string_view, 12> PrinterCode = {
    "Line Feed           10",    "Top of Form         12",    "Carriage Return     13",
    "Double Width ON     14",    "Compressed ON       15",    "Compressed OFF      18",
    "Double Width OFF    20",    "Reset Printer       24",    "Emphasized ON       27 69",
    "Emphasized OFF      27 70", "Double Strike ON    27 71", "Double Strike OFF   27 72",
};

}  // namespace kestrelon
