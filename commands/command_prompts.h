// The prompts the file commands share: a file name on the prompt line, the source/target
// prompt of Rename and Copy, a yes/no question on the prompt line, and a drive letter inside
// the command's window (browser/drive_prompt.h, which Purge and Find share); and the file
// under the cursor as a name field's text.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "browser/drive_prompt.h"
#include "screen/prompts.h"

namespace kestrelon {

struct CommandContext;

// A file (not a directory) is under the cursor.
bool FileUnderCursor(const CommandContext& shell);
// The file under the cursor's name; an empty field for a directory or an empty list.
void NameFromCursor(CommandContext& shell, std::span<char> buffer);

// Tab in a name field: a filled field empties, an empty one takes the file under the cursor.
void ToggleCursorName(CommandContext& shell, std::span<char> buffer);

// A file name after the label, prefilled with the file under the cursor (a directory gives an
// empty field). Tab empties a filled field and refills an empty one with the entry's name;
// Shift+Tab puts in the current path. Accepted leaves a response of 1 to 64 characters in
// the buffer (which holds at least 65 bytes); Cancelled redraws the command bar.
PromptAnswer AskFileName(CommandContext& shell, std::string_view label, std::span<char> buffer);

// Starts with the entry's name as the source and an empty target; Tab switches to a typed
// source, Shift+Tab fills the field with the current path. Accepted leaves both buffers filled.
PromptAnswer AskSourceTarget(CommandContext& shell, std::string_view label, std::span<char> source,
                             std::span<char> target);

enum class YesNo : uint8_t { Yes, No };

// The question at row 22, column 4 and a one-letter answer right after it, starting as the
// default; Y in either case is yes, anything else (Esc included) no.
YesNo ConfirmYesNo(CommandContext& shell, std::string_view question, char defaultAnswer);

}  // namespace kestrelon
