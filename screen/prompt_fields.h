// A prompt's response buffer (zero-terminated) and the keys that the name prompts give a
// meaning besides Enter and Esc (Tab, Shift+Tab).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "screen/line_editor.h"

namespace kestrelon {

struct ScreenContext;

size_t FieldLength(std::span<const char> buffer);
void EmptyField(std::span<char> buffer);
// The text put into the field whole, or not at all: one that would not fit the response limit
// or the buffer sounds the tone and leaves the field as it was.
void FillField(ScreenContext& shell, std::span<char> buffer, std::string_view text);

enum class FieldKey : uint8_t { Tab, ShiftTab, Other };
FieldKey FieldKeyOf(const FieldResult& result);
}  // namespace kestrelon
