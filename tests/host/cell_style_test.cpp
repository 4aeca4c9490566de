// Every one of the adapter's sixteen colours as the terminal is told to show it, in front and
// behind: the ANSI colour number (ANSI counts red as 1 and blue as 4, the adapter the other way
// round) and the exact palette value. The expected values are written out from the colours'
// names, not from the table under test.
#include "host/cell_style.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrelon {
namespace {

struct AdapterColour {
    uint8_t number;
    const char* name;
    int ansiForeground;
    int ansiBackground;
    const char* rgb;
};

constexpr AdapterColour kColours[] = {
    {0x0, "black", 30, 40, "0;0;0"},
    {0x1, "blue", 34, 44, "0;0;170"},
    {0x2, "green", 32, 42, "0;170;0"},
    {0x3, "cyan", 36, 46, "0;170;170"},
    {0x4, "red", 31, 41, "170;0;0"},
    {0x5, "magenta", 35, 45, "170;0;170"},
    {0x6, "brown", 33, 43, "170;85;0"},
    {0x7, "light grey", 37, 47, "170;170;170"},
    {0x8, "dark grey", 90, 100, "85;85;85"},
    {0x9, "light blue", 94, 104, "85;85;255"},
    {0xA, "light green", 92, 102, "85;255;85"},
    {0xB, "light cyan", 96, 106, "85;255;255"},
    {0xC, "light red", 91, 101, "255;85;85"},
    {0xD, "light magenta", 95, 105, "255;85;255"},
    {0xE, "yellow", 93, 103, "255;255;85"},
    {0xF, "white", 97, 107, "255;255;255"},
};

std::string FromReset(uint8_t attribute, ColourSupport colours) {
    // Bit 7 brightens the background, so that all sixteen colours can stand behind.
    const TerminalCell cell =
        ResolveCell('A', attribute, AdapterKind::Colour, BlinkBit::BrightensBackground, colours);
    std::string out;
    AppendStyleChange(out, std::nullopt, cell.style, colours);
    return out;
}

uint8_t Behind(uint8_t colour) {
    return static_cast<uint8_t>(((colour & 0x07) << 4) | ((colour & 0x08) << 4));
}

TEST(CellStyleTest, EachAdapterColourInFrontAndBehindOnSixteenColourTerminals) {
    for (const AdapterColour& colour : kColours) {
        SCOPED_TRACE(colour.name);
        // In front of black, then behind black.
        EXPECT_EQ(FromReset(colour.number, ColourSupport::Ansi16),
                  "\x1b[0;" + std::to_string(colour.ansiForeground) + ";40m");
        EXPECT_EQ(FromReset(Behind(colour.number), ColourSupport::Ansi16),
                  "\x1b[0;30;" + std::to_string(colour.ansiBackground) + "m");
    }
}

TEST(CellStyleTest, EachAdapterColourInFrontAndBehindInDirectColour) {
    for (const AdapterColour& colour : kColours) {
        SCOPED_TRACE(colour.name);
        EXPECT_EQ(FromReset(colour.number, ColourSupport::Direct),
                  std::string("\x1b[0;38;2;") + colour.rgb + ";48;2;0;0;0m");
        EXPECT_EQ(FromReset(Behind(colour.number), ColourSupport::Direct),
                  std::string("\x1b[0;38;2;0;0;0;48;2;") + colour.rgb + "m");
    }
}

}  // namespace
}  // namespace kestrelon
