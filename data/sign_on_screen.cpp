// The sign-on image, built once at compile time from the letter shapes below.
#include "data/sign_on_screen.h"

#include <array>
#include <string_view>

namespace kestrelon {

namespace {

// Box characters of code page 437.
enum class Box : uint8_t {
    DoubleTopLeft = 0xC9,
    DoubleHorizontal = 0xCD,
    DoubleTopRight = 0xBB,
    DoubleVertical = 0xBA,
    DoubleBottomLeft = 0xC8,
    DoubleBottomRight = 0xBC,
    DividerLeft = 0xC7,  // double vertical with a single line to the right
    SingleHorizontal = 0xC4,
    DividerRight = 0xB6,
    DarkShade = 0xB2,  // the block letters' strokes
};

constexpr uint8_t Code(Box box) {
    return static_cast<uint8_t>(box);
}

// Seven rows of each letter, seven columns wide: '#' a stroke, the corner marks <, >, [ and ]
// the rounded corners in double-line box characters. The eighth row is their feet.
constexpr int kLetterWidth = 7;
constexpr int kLetterBodyRows = 7;
using Letter = std::array<std::string_view, kLetterBodyRows>;

constexpr Letter kK = {"##   ##", "##  ## ", "## ##  ", "####   ", "## ##  ", "##  ## ", "##   ##"};
constexpr Letter kE = {"#######", "##     ", "##     ", "#####  ", "##     ", "##     ", "#######"};
constexpr Letter kS = {"<#####>", "##   ##", "##     ", " ##### ", "     ##", "##   ##", "[#####]"};
constexpr Letter kT = {"#######", "  ###  ", "  ###  ", "  ###  ", "  ###  ", "  ###  ", "  ###  "};
constexpr Letter kR = {"###### ", "##   ##", "##   ##", "###### ", "## ##  ", "##  ## ", "##   ##"};
constexpr Letter kL = {"##     ", "##     ", "##     ", "##     ", "##     ", "##     ", "#######"};
constexpr Letter kO = {"<#####>", "##   ##", "##   ##", "##   ##", "##   ##", "##   ##", "[#####]"};
constexpr Letter kN = {"##   ##", "###  ##", "#### ##", "## ####", "##  ###", "##   ##", "##   ##"};

constexpr std::array<const Letter*, 9> kName = {&kK, &kE, &kS, &kT, &kR, &kE, &kL, &kO, &kN};

constexpr uint8_t ShapeCode(char shape) {
    switch (shape) {
        case '#':
            return Code(Box::DarkShade);
        case '<':
            return Code(Box::DoubleTopLeft);
        case '>':
            return Code(Box::DoubleTopRight);
        case '[':
            return Code(Box::DoubleBottomLeft);
        case ']':
            return Code(Box::DoubleBottomRight);
        default:
            return kBlank;
    }
}

constexpr std::string_view kTrademark = "tm";
constexpr std::string_view kVersion = "1.0";
constexpr std::string_view kHotkeyLine =
    "To call up Kestrelon after loading it in interactive mode press <Ctrl><Ins>.";

class Builder {
  public:
    constexpr void Put(int row, int column, uint8_t character, uint8_t attribute) {
        const int at = row * kBytesPerRow + column * 2;
        screen[at] = character;
        screen[at + 1] = attribute;
    }
    constexpr void Text(int row, int column, std::string_view text, uint8_t attribute) {
        for (char c : text) {
            Put(row, column++, static_cast<uint8_t>(c), attribute);
        }
    }
    // A frame row: its two ends and the character between them, all in the frame colour.
    constexpr void Line(int row, Box left, Box middle, Box right) {
        Put(row, 0, Code(left), kSignOnFrameAttr);
        for (int column = 1; column < kScreenColumns - 1; ++column) {
            Put(row, column, Code(middle), kSignOnFrameAttr);
        }
        Put(row, kScreenColumns - 1, Code(right), kSignOnFrameAttr);
    }
    // The frame's sides with blanks between them.
    constexpr void Sides(int row, uint8_t inside) {
        for (int column = 1; column < kScreenColumns - 1; ++column) {
            Put(row, column, kBlank, inside);
        }
        Put(row, 0, Code(Box::DoubleVertical), kSignOnFrameAttr);
        Put(row, kScreenColumns - 1, Code(Box::DoubleVertical), kSignOnFrameAttr);
    }
    constexpr void Letters() {
        int left = kSignOnLetterLeft;
        for (const Letter* letter : kName) {
            for (int row = 0; row < kLetterBodyRows; ++row) {
                for (int column = 0; column < kLetterWidth; ++column) {
                    const uint8_t code = ShapeCode((*letter)[row][column]);
                    if (code != kBlank) {
                        Put(kSignOnLetterTop + row, left + column, code, kSignOnFrameAttr);
                    }
                }
            }
            // Feet: a double line under every stroke of the bottom row.
            const std::string_view bottom = (*letter)[kLetterBodyRows - 1];
            for (int column = 0; column < kLetterWidth; ++column) {
                if (bottom[column] != ' ') {
                    Put(kSignOnLetterTop + kLetterBodyRows, left + column,
                        Code(Box::DoubleHorizontal), kSignOnFrameAttr);
                }
            }
            left += kLetterWidth + 1;
        }
    }

    TextScreen screen{};
};

constexpr TextScreen BuildSignOnScreen() {
    Builder b;
    for (int row : {0, 23, 24}) {
        for (int column = 0; column < kScreenColumns; ++column) {
            b.Put(row, column, kBlank, kSignOnOuterAttr);
        }
    }
    b.Line(kSignOnFrameTop, Box::DoubleTopLeft, Box::DoubleHorizontal, Box::DoubleTopRight);
    b.Put(kSignOnFrameTop, 1, Code(Box::DoubleHorizontal), kSignOnTextAttr);
    for (int row = kSignOnLetterTop; row < kSignOnLetterTop + kSignOnLetterRows; ++row) {
        b.Sides(row, kSignOnFrameAttr);
    }
    b.Letters();
    b.Text(kSignOnLetterTop, 75, kTrademark, kSignOnTextAttr);
    b.Text(kSignOnLetterTop + kSignOnLetterRows - 1, 75, kVersion, kSignOnTextAttr);
    for (int row : {10, 12, 20}) {
        b.Line(row, Box::DividerLeft, Box::SingleHorizontal, Box::DividerRight);
    }
    for (int row : {11, 13, 14, 15, 16, 17, 18, 19}) {
        b.Sides(row, kSignOnTextAttr);
    }
    b.Sides(kSignOnHotkeyRow, kSignOnTextAttr);
    b.Text(kSignOnHotkeyRow, 2, kHotkeyLine, kSignOnTextAttr);
    b.Line(kSignOnFrameBottom, Box::DoubleBottomLeft, Box::DoubleHorizontal,
           Box::DoubleBottomRight);
    return b.screen;
}

}  // namespace

constinit const TextScreen signOnScreen = BuildSignOnScreen();

}  // namespace kestrelon
