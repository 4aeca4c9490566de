// The one-row line editor of every typed response: overwrite-and-cut editing in a window of
// the text that scrolls one character at a time.
#pragma once

#include <cstdint>
#include <span>

#include "screen/keyboard_input.h"
#include "screen/screen_types.h"

namespace kestrelon {

struct ScreenContext;

enum class CharacterFilter : uint8_t { Printable, Digits };
enum class CursorStart : uint8_t { AtEnd, AtStart };

// The editor's working state for one call.
struct FieldState {
    uint8_t cursorIndex = 0;
    uint8_t firstVisible = 0;
    uint8_t visibleEnd = 0;  // firstVisible + width
    CharacterFilter filter = CharacterFilter::Printable;
    CursorStart start = CursorStart::AtEnd;
};

struct FieldResult {
    Key key;             // the key that ended the edit
    uint8_t length = 0;  // 0: cancelled (Esc, Up, Down) or empty
};

// Edits the zero-terminated text in buffer in place, shown at pos in width cells, holding at
// most maxLength characters (never more than the buffer holds with its terminator).
FieldResult EditField(ScreenContext& shell, std::span<char> buffer, ScreenPos pos, uint8_t width,
                      uint8_t maxLength);
// The cursor starts on the first character, so the first key typed replaces a default.
FieldResult EditFieldFromStart(ScreenContext& shell, std::span<char> buffer, ScreenPos pos,
                               uint8_t width, uint8_t maxLength);
// Only 0 to 9 are accepted.
FieldResult EditDigits(ScreenContext& shell, std::span<char> buffer, ScreenPos pos, uint8_t width,
                       uint8_t maxLength);

}  // namespace kestrelon
