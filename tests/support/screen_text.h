// Renders cells of the modelled text page as text for tests: characters as the Unicode glyphs
// of code page 437 and attributes through a legend of one character each, so that a failing
// comparison shows the screen.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/far_pointer.h"
#include "platform/memory.h"

namespace kestrelon::screen_text {

inline constexpr std::array<char32_t, 256> kCp437 = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

inline void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One character per attribute value; '?' for a value the legend does not name.
using Legend = std::map<uint8_t, char>;

inline const Legend& DefaultLegend() {
    static const Legend legend = {
        {0x00, '.'}, {0x07, 'n'}, {0x0F, 'h'}, {0x17, 'b'}, {0x1E, 'y'},
        {0x1F, 'B'}, {0x70, 'w'}, {0x2E, 'g'}, {0x4F, 'r'}, {0xF0, 'F'},
    };
    return legend;
}

struct Page {
    const Memory& memory;
    uint16_t segment;

    uint8_t Char(int row, int column) const {
        return memory.Read8(FarPtr{segment, static_cast<uint16_t>(row * 160 + column * 2)});
    }
    uint8_t Attr(int row, int column) const {
        return memory.Read8(FarPtr{segment, static_cast<uint16_t>(row * 160 + column * 2 + 1)});
    }

    // The glyphs of columns left..right of a row.
    std::string Text(int row, int left = 0, int right = 79) const {
        std::string out;
        for (int column = left; column <= right; ++column) {
            AppendUtf8(out, kCp437[Char(row, column)]);
        }
        return out;
    }

    // The attributes of columns left..right of a row, one legend character a cell.
    std::string Attrs(int row, int left = 0, int right = 79,
                      const Legend& legend = DefaultLegend()) const {
        std::string out;
        for (int column = left; column <= right; ++column) {
            auto found = legend.find(Attr(row, column));
            out += found == legend.end() ? '?' : found->second;
        }
        return out;
    }

    // A rectangle as its rows of glyphs followed by its rows of attributes.
    std::vector<std::string> Rect(int top, int left, int bottom, int right,
                                  const Legend& legend = DefaultLegend()) const {
        std::vector<std::string> rows;
        for (int row = top; row <= bottom; ++row) {
            rows.push_back(Text(row, left, right));
        }
        for (int row = top; row <= bottom; ++row) {
            rows.push_back(Attrs(row, left, right, legend));
        }
        return rows;
    }
};

// An expected screen kept as text beside the screen tests: rows of glyphs and rows of
// attribute letters between | marks, and a legend line naming each letter's attribute.
struct ExpectedScreen {
    std::vector<std::string> rows;  // 25 rows of glyphs, then 25 of attribute letters
    Legend legend;
};

inline ExpectedScreen ReadExpectedScreen(const std::string& name) {
    std::ifstream file(std::string(KESTRELON_SOURCE_DIR) + "/tests/screen/" + name);
    EXPECT_TRUE(file) << name;
    ExpectedScreen expected;
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with("# legend:")) {
            std::istringstream entries(line.substr(9));
            for (std::string entry; entries >> entry;) {
                expected.legend[static_cast<uint8_t>(std::stoi(entry.substr(2), nullptr, 16))] =
                    entry[0];
            }
        } else if (line.starts_with("|")) {
            expected.rows.push_back(line.substr(1, line.size() - 2));
        }
    }
    return expected;
}

}  // namespace kestrelon::screen_text
