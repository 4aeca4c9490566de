// The screen layer's state, passed to every screen routine: the machine and the calls into DOS
// and the BIOS, the display, drawing, tone and key state, the screen exchange and the status
// line's notes. Data that DOS must see sits in the shell's own resident data segment in
// modelled memory. The layers above extend it with their own state (resident/shell.h holds
// the whole).
#pragma once

#include <cstdint>

#include "platform/machine.h"
#include "platform/services/services.h"
#include "screen/draw_primitives.h"
#include "screen/keyboard_input.h"
#include "screen/screen_exchange.h"
#include "screen/status_notes.h"
#include "screen/tones.h"
#include "screen/video_state.h"

namespace kestrelon {

enum class ListRedraw : uint8_t;

// What the page shows under the windows (the directory list): the layer that draws it
// registers here, so that a window closing can have it drawn again.
class WindowBackdrop {
  public:
    // The cell the cursor bar stands on, saved when a window opens.
    virtual uint16_t CursorSlot() const = 0;
    // The page drawn again as a closing window asks; cursorSlot is the one saved at its open.
    virtual void Redraw(ListRedraw redraw, uint16_t cursorSlot) = 0;

  protected:
    ~WindowBackdrop() = default;
};

struct ScreenContext {
    // dataSegment: a paragraph of memory the shell owns for its resident data.
    ScreenContext(Machine& machine, uint16_t dataSegment);
    ScreenContext(const ScreenContext&) = delete;
    ScreenContext& operator=(const ScreenContext&) = delete;

    FarPtr Data(uint16_t offset) const { return FarPtr{dataSegment, offset}; }

    Machine& machine;
    uint16_t dataSegment;
    Services services;  // the calls into DOS and the BIOS, placing strings in dataSegment
    VideoState video;
    ScreenExchange exchange;
    DrawState draw;
    ToneSettings tones;
    KeyInput keys;
    StatusNotes statusNotes;
    WindowBackdrop* backdrop = nullptr;  // none until the list registers (the sign-on, tests)
};

}  // namespace kestrelon
