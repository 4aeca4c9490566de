// The shell's display state: which page and attribute set a pop-up uses, the display switched
// off and on around writes, the retrace wait, and the text cursor (through the BIOS).
#pragma once

#include <cstdint>

#include "platform/services/pc_hardware.h"
#include "screen/screen_types.h"

namespace kestrelon {

struct ScreenContext;

// Flags hold 00h (clear) or FFh (set).
inline constexpr uint8_t kFlagSet = 0xFF;
inline constexpr uint8_t kFlagClear = 0x00;

// Shared by all drawing code and kept from one pop-up to the next; the load values are the
// monochrome set.
struct VideoState {
    uint8_t attrCurrent = 0x07;  // attribute of the text writers' next output
    uint16_t videoOffset = 0;    // offset of the cell CellAddress computed last
    uint16_t videoSegment = kMonochromeVideoSegment;
    uint16_t cursorShape = 0x0B0C;  // start scan line high, end line low
    uint8_t attrNormal = kAttrMonoNormal;
    uint8_t attrWindow = kAttrMonoWindow;
    uint8_t attrHighlight = kAttrMonoHighlight;
    uint8_t monoMode = kFlagSet;       // FFh: monochrome attribute set
    uint8_t compositeBW = kFlagClear;  // FFh: the B switch was given at installation
    uint8_t videoOff = kFlagClear;     // FFh while VideoOff has switched the display off

    bool IsMono() const { return monoMode == kFlagSet; }
    bool OnMonochromeAdapter() const { return videoSegment == kMonochromeVideoSegment; }
};

inline constexpr uint16_t kColourCursorShape = 0x0607;
inline constexpr uint16_t kMonoCursorShape = 0x0B0C;
// Start line 0Bh with the 6845's cursor-off bits: no cursor shows.
inline constexpr uint16_t kHiddenCursorShape = 0x2B0C;

enum class CursorVisibility : uint8_t { Hidden, Shown };

// Display off at the start of a vertical retrace (colour adapter only; calls do not nest).
void VideoOff(ScreenContext& shell);
// Display on again at the start of a vertical retrace, from the BIOS's mode-control byte.
void VideoOn(ScreenContext& shell);
// Returns at the start of a vertical retrace; nothing while the display is off or on B000h.
void WaitRetrace(ScreenContext& shell);

// Cursor to (0,0); the whole page blank in attrNormal, with the display off around the fill.
void ClearScreen(ScreenContext& shell);

void SetCursorVisible(ScreenContext& shell, CursorVisibility visibility);
void SetCursorType(ScreenContext& shell, uint16_t shape);
// BIOS cursor position on page 0; videoOffset is left at that cell.
void SetCursorPos(ScreenContext& shell, ScreenPos pos);
ScreenPos ReadCursorPos(ScreenContext& shell);

}  // namespace kestrelon
