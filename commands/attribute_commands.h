// Hide/Unhide (F5) and Protect/Unprotect (F6): one DOS attribute of the file under the cursor
// turned the other way, after a question that says which way.
#pragma once

#include <cstdint>
#include <string_view>

namespace kestrelon {

struct CommandContext;

// One command's attribute bit and its two questions.
struct AttributeToggle {
    uint8_t bit;
    std::string_view questionWhenSet;    // the entry has the bit: it is to be cleared
    std::string_view questionWhenClear;  // the entry lacks it: it is to be set
};

// Asks by the entry's bit and, on yes, writes the file's attributes (4300h, then 4301h) with the
// bit set or cleared as asked. A refusal is reported and changes nothing shown; on success the
// entry's letters follow. Directories, volume labels and an empty list are left alone.
void ToggleAttribute(CommandContext& shell, const AttributeToggle& toggle);

void HideCommand(CommandContext& shell);
void ProtectCommand(CommandContext& shell);

}  // namespace kestrelon
