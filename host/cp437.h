// Cells' characters as UTF-8 for the terminal: each CP437 byte as the glyph the adapter draws.
#pragma once

#include <cstdint>
#include <string>

#include "platform/code_page_437.h"

namespace kestrelon {

// Appends the UTF-8 encoding of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);

// Appends the UTF-8 glyph of a CP437 character: 1 to 3 bytes.
void AppendCp437Glyph(std::string& out, uint8_t character);

}  // namespace kestrelon
