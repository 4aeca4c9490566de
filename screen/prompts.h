// The prompt-line questions on row 22: one response after a label, and a response after a
// label and a fixed operand.
#pragma once

#include <span>
#include <string_view>

#include "screen/line_editor.h"

namespace kestrelon {

struct ScreenContext;

inline constexpr uint8_t kPromptRow = 22;
inline constexpr uint8_t kPromptColumn = 4;
inline constexpr uint8_t kResponseLength = 64;
inline constexpr size_t kResponseBufferSize = kResponseLength + 1;

// A prompt's label: 1Eh, attrNormal on the monochrome set.
uint8_t LabelAttribute(const ScreenContext& shell);

FieldResult AskOne(ScreenContext& shell, std::string_view label, std::span<char> buffer);
FieldResult AskTwo(ScreenContext& shell, std::string_view label, std::string_view operand,
                   std::span<char> buffer);

enum class PromptAnswer : uint8_t { Accepted, Cancelled };

}  // namespace kestrelon
