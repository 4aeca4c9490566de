// The prompt-line questions on row 22: one response after a label, a response after a label
// and a fixed operand, and the source/target prompt of Rename and Copy.
#pragma once

#include <span>
#include <string_view>

#include "screen/line_editor.h"

namespace kestrelon {

struct Shell;

inline constexpr uint8_t kPromptRow = 22;
inline constexpr uint8_t kPromptColumn = 4;
inline constexpr uint8_t kResponseLength = 64;
inline constexpr size_t kResponseBufferSize = kResponseLength + 1;

// A prompt's label: 1Eh, attrNormal on the monochrome set.
uint8_t LabelAttribute(const Shell& shell);

FieldResult AskOne(Shell& shell, std::string_view label, std::span<char> buffer);
FieldResult AskTwo(Shell& shell, std::string_view label, std::string_view operand,
                   std::span<char> buffer);

enum class PromptAnswer : uint8_t { Accepted, Cancelled };

// Starts with the entry's name as the source and an empty target; Tab switches to a typed
// source, Shift+Tab fills the field with the current path. Accepted leaves both buffers filled.
PromptAnswer AskSourceTarget(Shell& shell, std::string_view label, std::span<char> source,
                             std::span<char> target);

}  // namespace kestrelon
