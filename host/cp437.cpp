// UTF-8 encoding of code points and of the CP437 glyphs.
#include "host/cp437.h"

#include <array>

namespace kestrelon {

namespace {

// Every glyph encoded once, so a frame copies bytes instead of encoding each cell.
struct GlyphTable {
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<uint8_t, 256> length{};
};

GlyphTable BuildGlyphTable() {
    GlyphTable table;
    for (int character = 0; character < 256; ++character) {
        std::string encoded;
        AppendUtf8(encoded, Cp437ToUnicode(static_cast<uint8_t>(character)));
        for (size_t i = 0; i < encoded.size(); ++i) {
            table.bytes[character][i] = encoded[i];
        }
        table.length[character] = static_cast<uint8_t>(encoded.size());
    }
    return table;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

void AppendCp437Glyph(std::string& out, uint8_t character) {
    static const GlyphTable table = BuildGlyphTable();
    out.append(table.bytes[character].data(), table.length[character]);
}

}  // namespace kestrelon
