// Code page 437, the character set of the PC's text modes and of its DOS: every byte (the
// control range 00h-1Fh and 7Fh included) has the glyph the adapter's character ROM draws for
// it. The terminal shows cells by it; the DOS kernel hands host names to programs in it.
#pragma once

#include <cstdint>
#include <optional>

namespace kestrelon {

// The Unicode code point the adapter draws for a character byte. 00h draws as a blank.
char32_t Cp437ToUnicode(uint8_t character);

// The byte whose glyph is this code point, if CP437 has one; the blank is 20h, never 00h.
std::optional<uint8_t> UnicodeToCp437(char32_t codePoint);

}  // namespace kestrelon
