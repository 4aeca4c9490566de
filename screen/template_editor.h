// The template editors of fixed-format entries (password, date, time): the template's
// editable positions take typed characters, its other characters stay.
#pragma once

#include <span>
#include <string_view>

#include "data/template_tables.h"
#include "screen/keyboard_input.h"
#include "screen/screen_types.h"

namespace kestrelon {

struct ScreenContext;

// Typed shows the typed characters; Masked shows the mask in their place (passwords).
enum class TemplateEcho : uint8_t { Typed, Masked };
inline constexpr char kPasswordMask = '*';

// The buffer starts as a copy of the template and ends holding the template with the typed
// characters in place. Every variant returns templateKey (Enter or Esc).
Key EditTemplatePrintable(ScreenContext& shell, ScreenPos pos, char placeholder,
                          std::string_view templateText, std::span<char> buffer,
                          const WaitRoutine& idle, const WaitRoutine& minute,
                          TemplateEcho echo = TemplateEcho::Typed);
Key EditTemplateDigits(ScreenContext& shell, ScreenPos pos, char placeholder,
                       std::string_view templateText, std::span<char> buffer,
                       const WaitRoutine& idle, const WaitRoutine& minute);
Key EditTemplateTable(ScreenContext& shell, ScreenPos pos,
                      std::span<const TemplateTableEntry> table, std::string_view templateText,
                      std::span<char> buffer, const WaitRoutine& idle, const WaitRoutine& minute);

}  // namespace kestrelon
