// The renderer's view of the modelled adapter.
#include "host/pc_display.h"

#include <algorithm>
#include <span>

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
    // The page runs on from its start address round the adapter's memory: runs of bytes that
    // lie in one piece, copied whole (a frame is taken at every wait, many a second).
    const std::span<const uint8_t> memory = pc.machine.memory.Raw();
    uint32_t offset = 2u * state.startAddress % memoryBytes;
    for (size_t copied = 0; copied < kPageBytes; offset = 0) {
        const size_t run = std::min<size_t>(kPageBytes - copied, memoryBytes - offset);
        const LinearAddress at = FarPtr{state.videoSegment, static_cast<uint16_t>(offset)}.Linear();
        if (at + run <= kMemorySize) {
            std::copy_n(memory.begin() + at, run, display.page.begin() + copied);
        } else {
            for (size_t i = 0; i < run; ++i) {
                display.page[copied + i] = memory[(at + i) & (kMemorySize - 1)];
            }
        }
        copied += run;
    }
    return display;
}

}  // namespace kestrelon
