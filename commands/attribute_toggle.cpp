// The question and the attribute write that Hide/Unhide and Protect/Unprotect share.
#include <string>

#include "browser/file_error.h"
#include "browser/list_window.h"
#include "commands/attribute_commands.h"
#include "commands/command_context.h"
#include "commands/command_prompts.h"
#include "platform/services/dos_file_calls.h"
#include "screen/tones.h"
#include "screen/windows.h"

namespace kestrelon {
namespace {

constexpr uint8_t kLeftAlone = static_cast<uint8_t>(EntryAttribute::Directory) |
                               static_cast<uint8_t>(EntryAttribute::VolumeLabel);

// Reads the file's attributes and writes them back with the bit as asked. The bit is set or
// cleared as the question said, not flipped from what DOS reads now, so a file changed since
// the list was read still goes the way the user confirmed. True when DOS took the change.
bool WriteAttribute(CommandContext& shell, const std::string& attrName, uint8_t bit, bool set) {
    DosResult<uint8_t> attributes = DosGetAttributes(shell.services, attrName);
    if (!attributes.ok()) {
        const DosError error = attributes.error().error;
        if (error == DosError::FileNotFound || error == DosError::PathNotFound) {
            ReportFileError(shell, FileError::fileNotFound);
        } else {
            LongTone(shell);
        }
        return false;
    }
    const auto wanted =
        static_cast<uint8_t>(set ? attributes.value() | bit : attributes.value() & ~bit);
    if (!DosSetAttributes(shell.services, attrName, wanted).ok()) {
        LongTone(shell);  // refused: the file system keeps no such attribute, or no right
        return false;
    }
    return true;
}

}  // namespace

void ToggleAttribute(CommandContext& shell, const AttributeToggle& toggle) {
    DirEntry* entry = shell.list.currentEntry;
    if (entry == nullptr) {
        return;  // an empty list has no file to act on
    }
    if ((entry->attrib & kLeftAlone) == 0) {
        const std::string attrName = FormatEntryName(*entry);
        const bool has = (entry->attrib & toggle.bit) != 0;
        const std::string_view question = has ? toggle.questionWhenSet : toggle.questionWhenClear;
        if (ConfirmYesNo(shell, question, 'Y') == YesNo::Yes &&
            WriteAttribute(shell, attrName, toggle.bit, !has)) {
            entry->attrib = static_cast<uint8_t>(entry->attrib ^ toggle.bit);  // the mark stays
        }
    }
    ShowCursorBar(shell);
    DrawCommandBar(shell);
}

}  // namespace kestrelon
