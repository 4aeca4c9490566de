// The help screen, written as tables of frame runs, texts and attribute runs and encoded into
// the layout byte stream at compile time.
#include "data/help_layout.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace kestrelon {
namespace {

// One range of a run group. For the vertical characters (80h..BAh) line is a column and
// first..last are rows; for the others line is a row and first..last are columns.
struct FrameRun {
    uint8_t character;
    uint8_t line;
    uint8_t first;
    uint8_t last;
};

constexpr FrameRun kFrame[] = {
    {0xC9, 1, 0, 0},    {0xCD, 1, 1, 34},  {0xCD, 1, 36, 78},  {0xD1, 1, 35, 35},
    {0xBB, 1, 79, 79},  {0xCC, 3, 0, 0},   {0xCD, 3, 1, 34},   {0xCD, 3, 36, 78},
    {0xD8, 3, 35, 35},  {0xB9, 79, 3, 3},  // B9h runs down: column 79, row 3
    {0xC8, 22, 0, 0},   {0xCD, 22, 1, 34}, {0xCD, 22, 36, 78}, {0xCF, 22, 35, 35},
    {0xBC, 22, 79, 79}, {0xBA, 0, 2, 2},   {0xBA, 0, 4, 21},   {0xBA, 79, 2, 2},
    {0xBA, 79, 4, 21},  {0xB3, 35, 2, 2},  {0xB3, 35, 4, 21},
};

struct Text {
    uint8_t row;
    uint8_t column;
    std::string_view text;
};

constexpr Text kTexts[] = {
    {2, 10, "Command Switches"},
    {2, 42, "Special Keys Used by Kestrelon"},
    {4, 2, "X Load Kestrelon in execute-only"},
    {4, 37, "Ctrl Ins Call up Kestrelon when it has"},
    {5, 4, "mode."},
    {5, 11, "Omit X for interactive"},
    {5, 46, "been loaded in interactive mode."},
    {6, 4, "(memory-resident) mode."},
    {6, 37, "Esc"},
    {6, 46, "Cancel a Kestrelon command or"},
    {7, 2, "T Activate Kestrelon's 5-minute"},
    {7, 46, "exit a window."},
    {8, 4, "screen timeout feature."},
    {8, 37, "Enter"},
    {8, 46, "Perform a Kestrelon command or"},
    {9, 2, "N Do not sort directory entries."},
    {9, 46, "enter a response to a prompt."},
    {10, 2, "F Sort entries by filename."},
    {10, 37, "PgDn"},
    {10, 46, "Move to next page."},
    {11, 2, "E Sort entries by extension."},
    {11, 37, "PgUp"},
    {11, 46, "Return to previous page."},
    {12, 2, "C Sort entries by creation date."},
    {12, 37, "Home"},
    {12, 46, "Return cursor to home position."},
    {13, 2, "S Sort entries by file size."},
    {13, 37, "End"},
    {13, 46, "Move cursor to end position."},
    {14, 2, "A Sort in ascending order."},
    {14, 37, "+"},
    {14, 46, "Mark file for batch operations."},
    {15, 2, "D Sort in descending order."},
    {15, 37, "-"},
    {15, 46, "Un-mark previously marked file."},
    {16, 2, "B Set Kestrelon for black and"},
    {16, 37, "F10"},
    {16, 46, "Show function key definitions."},
    {17, 4, "white composite monitor."},
    {17, 37, "Alt F10"},
    {17, 46, "Display this help screen."},
    {18, 2, "Example: DEMO TED loads program"},
    {18, 37, "These keys are available when responding"},
    {19, 2, "in interactive mode, activates"},
    {19, 37, "to commands such as Copy, List, and View."},
    {20, 2, "screen timeout feature, sorts by"},
    {20, 37, "Tab"},
    {20, 46, "Clear response from command line."},
    {21, 2, "extension in descending order."},
    {21, 37, "Shft Tab Input pathname in command line."},
    {24, 24, "Press any key to return to menu"},
};

constexpr uint8_t kBright = 0x4F;   // bright white on red: frame, bottom line, key names
constexpr uint8_t kHeading = 0x40;  // black on red
constexpr uint8_t kBody = 0x47;     // white on red

// Rows firstRow..lastRow, columns first..last; a later run paints over an earlier one.
struct AttributeRun {
    uint8_t firstRow;
    uint8_t lastRow;
    uint8_t first;
    uint8_t last;
    uint8_t attribute;
};

constexpr AttributeRun kAttributes[] = {
    {1, 1, 0, 79, kBright},
    {3, 3, 0, 79, kBright},
    {22, 22, 0, 79, kBright},
    {24, 24, 0, 79, kBright},
    {2, 2, 1, 34, kHeading},
    {2, 2, 36, 77, kHeading},
    {2, 2, 78, 78, kBody},
    {4, 21, 1, 34, kBody},
    {4, 21, 36, 78, kBody},
    {2, 21, 0, 0, kBright},  // the frame's sides and divider
    {2, 21, 35, 35, kBright},
    {2, 21, 79, 79, kBright},
    // Switch letters.
    {4, 4, 1, 3, kBright},
    {7, 7, 2, 3, kBright},
    {9, 10, 2, 3, kBright},
    {11, 16, 2, 2, kBright},
    // Key names.
    {4, 4, 37, 45, kBright},
    {6, 6, 37, 45, kBright},
    {8, 8, 37, 45, kBright},
    {10, 10, 37, 45, kBright},
    {11, 11, 37, 40, kBright},
    {12, 13, 37, 45, kBright},
    {14, 14, 37, 37, kBright},
    {15, 15, 37, 45, kBright},
    {16, 16, 37, 39, kBright},
    {17, 17, 37, 45, kBright},
    {20, 21, 37, 45, kBright},
    // The example command.
    {18, 18, 11, 19, kBright},
};

constexpr uint8_t kSectionEnd = static_cast<uint8_t>(LayoutByte::SectionEnd);
constexpr uint8_t kRowSelect = static_cast<uint8_t>(LayoutByte::RowSelect);

struct Encoded {
    std::array<uint8_t, 2048> bytes{};
    size_t size = 0;

    constexpr void Add(uint8_t byte) { bytes[size++] = byte; }
};

consteval Encoded Encode() {
    Encoded out;
    // Runs: consecutive ranges of one character on one line share a group.
    for (size_t i = 0; i < std::size(kFrame); ++i) {
        const FrameRun& run = kFrame[i];
        bool sameGroup =
            i > 0 && kFrame[i - 1].character == run.character && kFrame[i - 1].line == run.line;
        if (!sameGroup) {
            out.Add(run.character);
            out.Add(run.line);
        }
        out.Add(run.first);
        out.Add(run.last);
    }
    out.Add(kSectionEnd);
    // Texts, row by row.
    for (uint8_t row = 0; row < 25; ++row) {
        bool selected = false;
        for (const Text& text : kTexts) {
            if (text.row != row) {
                continue;
            }
            if (!selected) {
                out.Add(static_cast<uint8_t>(kRowSelect + row));
                selected = true;
            }
            out.Add(text.column);
            out.Add(static_cast<uint8_t>(text.column + text.text.size() - 1));
            for (char c : text.text) {
                out.Add(static_cast<uint8_t>(c));
            }
        }
    }
    out.Add(kSectionEnd);
    // Attributes, row by row, in table order within a row.
    for (uint8_t row = 0; row < 25; ++row) {
        bool selected = false;
        for (const AttributeRun& run : kAttributes) {
            if (row < run.firstRow || row > run.lastRow) {
                continue;
            }
            if (!selected) {
                out.Add(static_cast<uint8_t>(kRowSelect + row));
                selected = true;
            }
            out.Add(run.first);
            out.Add(run.last);
            out.Add(run.attribute);
        }
    }
    out.Add(kSectionEnd);
    return out;
}

constexpr Encoded kEncoded = Encode();
constexpr auto kHelpLayout = [] {
    std::array<uint8_t, kEncoded.size> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = kEncoded.bytes[i];
    }
    return bytes;
}();

}  // namespace

ScreenLayout HelpLayout() {
    return kHelpLayout;
}

}  // namespace kestrelon
