// Code page 437, the character set of the PC's text modes, as Unicode: every byte of a cell
// (the control range 00h-1Fh and 7Fh included) is a glyph, as the adapter's character ROM
// draws it.
#pragma once

#include <cstdint>
#include <string>

namespace kestrelon {

// The Unicode code point the adapter draws for a character byte. 00h draws as a blank.
char32_t Cp437ToUnicode(uint8_t character);

// Appends the UTF-8 encoding of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);

// Appends the UTF-8 glyph of a CP437 character: 1 to 3 bytes.
void AppendCp437Glyph(std::string& out, uint8_t character);

}  // namespace kestrelon
