// The CP437 table and the UTF-8 encoder.
#include "host/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kestrelon {
namespace {

// Only 00h and 20h draw alike (both blank); any other repeat is a slip in the table.
TEST(Cp437, EveryCharacterHasItsOwnGlyph) {
    std::set<char32_t> glyphs;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int character = 0; character < 256; ++character) {
        glyphs.insert(Cp437ToUnicode(static_cast<uint8_t>(character)));
    }
    // 256 characters with one shared blank leave 255 different glyphs.
    EXPECT_EQ(glyphs.size(), 255u);
}

TEST(Cp437, GlyphsAcrossTheTable) {
    const struct {
        uint8_t character;
        const char* glyph;
    } rows[] = {{0x00, " "}, {0x01, "☺"}, {0x08, "◘"}, {0x0D, "♪"},     {0x1F, "▼"},
                {0x41, "A"}, {0x7F, "⌂"}, {0x80, "Ç"}, {0x9B, "¢"},     {0xB2, "▓"},
                {0xB3, "│"}, {0xC9, "╔"}, {0xCD, "═"}, {0xD8, "╪"},     {0xDB, "█"},
                {0xDF, "▀"}, {0xE0, "α"}, {0xFE, "■"}, {0xFF, "\u00A0"}};
    for (const auto& row : rows) {
        // The function appends, so each row needs its own empty string.
        std::string glyph;
        AppendCp437Glyph(glyph, row.character);
        // The cast to int makes a failure show the code in hexadecimal and not as a raw character.
        EXPECT_EQ(glyph, row.glyph) << std::hex << int{row.character};
    }
}

// The rows pair the last code point of one length with the first of the next: 7Fh takes one byte
// and 80h two, 7FFh two and 800h three, FFFFh three and 10000h four.
TEST(Cp437, Utf8EncodingAtEachLengthBoundary) {
    const struct {
        char32_t codePoint;
        std::string bytes;
    } rows[] = {{U'\u007F', "\x7F"},         {U'\u0080', "\xC2\x80"},
                {U'\u07FF', "\xDF\xBF"},     {U'\u0800', "\xE0\xA0\x80"},
                {U'\uFFFF', "\xEF\xBF\xBF"}, {U'\U00010000', "\xF0\x90\x80\x80"}};
    for (const auto& row : rows) {
        std::string bytes;
        AppendUtf8(bytes, row.codePoint);
        EXPECT_EQ(bytes, row.bytes) << std::hex << static_cast<uint32_t>(row.codePoint);
    }
}

}  // namespace
}  // namespace kestrelon
