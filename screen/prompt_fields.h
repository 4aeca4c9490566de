// A prompt's response buffer (zero-terminated) and the keys that the name prompts give a
// meaning besides Enter and Esc: Tab takes or drops the file under the cursor, Shift+Tab puts a
// path in whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "screen/line_editor.h"

namespace kestrelon {

struct Shell;

size_t FieldLength(std::span<const char> buffer);
void EmptyField(std::span<char> buffer);
// The text put into the field whole, or not at all: one that would not fit the response limit
// or the buffer sounds the tone and leaves the field as it was.
void FillField(Shell& shell, std::span<char> buffer, std::string_view text);

// A file (not a directory) is under the cursor.
bool FileUnderCursor(const Shell& shell);
// The file under the cursor's name; an empty field for a directory or an empty list.
void NameFromCursor(Shell& shell, std::span<char> buffer);

enum class FieldKey : uint8_t { Tab, ShiftTab, Other };
FieldKey FieldKeyOf(const FieldResult& result);
// Tab in a name field: a filled field empties, an empty one takes the file under the cursor.
void ToggleCursorName(Shell& shell, std::span<char> buffer);

}  // namespace kestrelon
