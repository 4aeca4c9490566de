// The renderer's view of the modelled adapter.
#include "host/pc_display.h"

#include <cstring>

namespace kestrelon {

namespace {

// The adapters' video memory: the addresses wrap within it, as on the card.
constexpr uint32_t kColourMemoryBytes = 0x4000;
constexpr uint32_t kMonochromeMemoryBytes = 0x1000;

}  // namespace

DisplaySnapshot SnapshotOf(Pc& pc) {
    const AdapterState state = pc.Video().State();
    DisplaySnapshot display;
    display.adapter =
        state.adapter == Adapter::Monochrome ? AdapterKind::Monochrome : AdapterKind::Colour;
    display.displayEnabled = state.displayEnabled;
    display.blink = state.blinkEnabled ? BlinkBit::Blinks : BlinkBit::BrightensBackground;
    // Only the 80-column text page is drawn; nothing in the system uses the 40-column modes.
    display.mode = state.kind == DisplayKind::Text && state.columns == kPageColumns
                       ? PageMode::Text
                       : PageMode::Graphics;
    display.cursorRow = state.cursor.row;
    display.cursorColumn = state.cursor.column;
    display.cursorVisible =
        state.cursor.visible && CrtcCursorVisible(state.cursor.startLine, state.cursor.endLine);

    const uint32_t memoryBytes =
        state.adapter == Adapter::Monochrome ? kMonochromeMemoryBytes : kColourMemoryBytes;
    const uint32_t start = 2u * state.startAddress;
    const Memory& memory = pc.machine.memory;
    const LinearAddress at = FarPtr{state.videoSegment, static_cast<uint16_t>(start)}.Linear();
    if (start + kPageBytes <= memoryBytes && at + kPageBytes <= kMemorySize) {
        // The page in one piece, as it nearly always lies: copied at once (a frame is taken
        // at every wait of a program that looks for keys while it works).
        std::memcpy(display.page.data(), memory.Raw().data() + at, kPageBytes);
        return display;
    }
    for (uint32_t i = 0; i < kPageBytes; ++i) {
        const auto offset = static_cast<uint16_t>((start + i) % memoryBytes);
        display.page[i] = memory.Read8(FarPtr{state.videoSegment, offset});
    }
    return display;
}

}  // namespace kestrelon
