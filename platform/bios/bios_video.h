// INT 10h, the video service, over the 6845 and video memory of the installed adapter.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace kestrelon {

// What to do with video memory on a mode set.
enum class VideoClear : uint8_t {
    Clear,
    Keep,
};

// The INT 10h handler: decodes AH and the other registers.
void VideoService(Machine& machine);

// The operations behind it, for the BIOS's own use.
void SetVideoMode(Machine& machine, uint8_t mode, VideoClear clear);
void SetCursorType(Machine& machine, uint16_t shape);
void SetCursorPosition(Machine& machine, uint8_t page, uint8_t row, uint8_t column);
void WriteTeletype(Machine& machine, uint8_t character);

struct ScrollWindow {
    uint8_t top = 0;
    uint8_t left = 0;
    uint8_t bottom = 24;
    uint8_t right = 79;
};

enum class ScrollDirection : uint8_t {
    Up,
    Down,
};

// Moves the window's rows by lines (0, or at least its height, blanks it) and fills the rows
// that come free with blanks in the attribute. Coordinates past the page are clipped.
void Scroll(Machine& machine, ScrollWindow window, uint8_t lines, uint8_t attribute,
            ScrollDirection direction);

}  // namespace kestrelon
