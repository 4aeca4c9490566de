// The child's screen into the adapter's page.
#include "host/shadow_page.h"

#include <algorithm>
#include <limits>

#include "host/cp437.h"

namespace kestrelon {

namespace {

// The channels are signed ints so that the differences taken in NearestColour can go below zero
// before they are squared.
struct Rgb {
    int red;
    int green;
    int blue;
};

// The colour adapter's palette by colour number (bit 0 blue, 1 green, 2 red, 3 bright).
constexpr Rgb kAdapterPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// ANSI palette entries 0-15 as adapter colour numbers: ANSI counts red as 1, blue as 4.
constexpr uint8_t kAnsiToAdapter[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

constexpr uint8_t kLightGrey = 7;
constexpr uint8_t kBlack = 0;

// The nearest adapter colour among the first `count` (8 for a background).
uint8_t NearestColour(const ShadowColour& colour, uint8_t defaultColour, uint8_t count) {
    if (colour.isDefault) {
        return defaultColour;
    }
    // A palette entry maps exactly, unless its adapter number is out of reach of `count`. As a
    // background (count 8), entry 15 maps to 15 and is refused, so its RGB decides: FF FF FF lands
    // on light grey, 7.
    if (colour.paletteIndex >= 0 && colour.paletteIndex < 16) {
        const uint8_t exact = kAnsiToAdapter[colour.paletteIndex];
        if (exact < count) {
            return exact;
        }
    }
    uint8_t best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (uint8_t i = 0; i < count; ++i) {
        const int red = colour.red - kAdapterPalette[i].red;
        const int green = colour.green - kAdapterPalette[i].green;
        const int blue = colour.blue - kAdapterPalette[i].blue;
        const int distance = red * red + green * green + blue * blue;
        // The strict comparison leaves a tie with the lower colour number. The largest distance, 3
        // * 255 * 255 = 195075, fits an int.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

uint8_t NearestAttribute(const ShadowCell& cell, AdapterKind adapter) {
    if (adapter == AdapterKind::Monochrome) {
        // Reverse returns early, so bold, underline and blink have no effect on a reversed
        // monochrome cell.
        if (cell.reverse) {
            return 0x70;
        }
        // Underline takes the place of the normal 0x07, and the other bits are added to it:
        // underlined, bold and blinking gives 0x01 | 0x08 | 0x80 = 0x89.
        uint8_t attribute = cell.underline ? 0x01 : 0x07;
        if (cell.bold) {
            attribute |= 0x08;
        }
        return cell.blink ? static_cast<uint8_t>(attribute | 0x80) : attribute;
    }
    uint8_t foreground = NearestColour(cell.foreground, kLightGrey, 16);
    // Backgrounds stop at colour 7 because bit 7 of the attribute is used for blink below.
    uint8_t background = NearestColour(cell.background, kBlack, 8);
    if (cell.bold && foreground < 8) {
        foreground |= 0x08;  // bold shows bright, as most terminals show it
    }
    // Both colours are matched again from the cell, not swapped, since the limits differ: the old
    // background may now be bright, and the old foreground must fit in 0-7. Bold's brightening is
    // not carried over. Default colours reversed give 0x70.
    if (cell.reverse) {
        const uint8_t front = NearestColour(cell.background, kBlack, 16);
        foreground = front;
        background = NearestColour(cell.foreground, kLightGrey, 8);
    }
    uint8_t attribute = static_cast<uint8_t>((background << 4) | foreground);
    if (cell.blink) {
        attribute |= 0x80;
    }
    return attribute;
}

PageBackdrop BackdropFromShadow(const VtermShadow& shadow, AdapterKind adapter) {
    PageBackdrop backdrop;
    const TerminalSize size = shadow.Size();
    for (int row = 0; row < kPageRows; ++row) {
        for (int column = 0; column < kPageColumns; ++column) {
            const int index = row * kPageColumns + column;
            PageBackdrop::Exact& exact = backdrop.cells[index];
            uint8_t character = ' ';
            uint8_t attribute = 0x07;
            // The shadow may be smaller than the page, so CellAt is asked only for cells inside
            // it. The others keep the blank in light grey on black set above.
            if (row < size.rows && column < size.columns) {
                const ShadowCell cell = shadow.CellAt(row, column);
                exact.sgr = cell.sgr;
                exact.text = cell.text;
                exact.width = cell.width;
                // A wide character's right half holds the stand-in too; a wide character in
                // the last column of the page cannot be shown whole.
                if (cell.width == 2 && column + 1 >= kPageColumns) {
                    exact.width = 1;
                    exact.text = std::string(1, static_cast<char>(kStandInCharacter));
                }
                character = cell.width == 1
                                ? UnicodeToCp437(cell.character).value_or(kStandInCharacter)
                                : kStandInCharacter;
                attribute = NearestAttribute(cell, adapter);
            } else {
                exact.sgr = "\x1b[0m";
                exact.text = " ";
            }
            // Character and attribute alternate: row 1, column 2 is index 82, so bytes 164 and
            // 165.
            backdrop.page[2 * index] = character;
            backdrop.page[2 * index + 1] = attribute;
        }
    }
    return backdrop;
}

void WriteBackdrop(Pc& pc, const PageBackdrop& backdrop) {
    const AdapterState state = pc.Video().State();
    const uint32_t memoryBytes = state.adapter == Adapter::Monochrome ? 0x1000 : 0x4000;
    // The start address counts character cells of two bytes, hence the doubling.
    const uint32_t start = 2u * state.startAddress;
    for (uint32_t i = 0; i < kPageBytes; ++i) {
        // The page wraps at the end of the adapter's memory: on the colour adapter a start address
        // of 0x1F00 is byte 0x3E00, so page byte 0x200 goes to offset 0.
        const auto offset = static_cast<uint16_t>((start + i) % memoryBytes);
        pc.machine.memory.Write8(FarPtr{state.videoSegment, offset}, backdrop.page[i]);
    }
}

}  // namespace kestrelon
