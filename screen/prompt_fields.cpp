// The response buffer's helpers and the Tab and Shift+Tab keys of the name prompts.
#include "screen/prompt_fields.h"

#include <algorithm>

#include "screen/prompts.h"
#include "screen/shell.h"
#include "screen/text_routines.h"
#include "screen/tones.h"

namespace kestrelon {

size_t FieldLength(std::span<const char> buffer) {
    return static_cast<size_t>(std::find(buffer.begin(), buffer.end(), '\0') - buffer.begin());
}

void EmptyField(std::span<char> buffer) {
    if (!buffer.empty()) {
        buffer[0] = '\0';
    }
}

void FillField(Shell& shell, std::span<char> buffer, std::string_view text) {
    if (text.size() > kResponseLength || text.size() + 1 > buffer.size()) {
        StandardTone(shell);
        return;
    }
    std::copy(text.begin(), text.end(), buffer.begin());
    buffer[text.size()] = '\0';
}

bool FileUnderCursor(const Shell& shell) {
    const DirEntry* entry = shell.list.currentEntry;
    return entry != nullptr && !entry->Has(EntryAttribute::Directory);
}

void NameFromCursor(Shell& shell, std::span<char> buffer) {
    EmptyField(buffer);
    if (FileUnderCursor(shell)) {
        CopyString(shell.list.currentName.data(), buffer);
    }
}

FieldKey FieldKeyOf(const FieldResult& result) {
    if (result.key == KeyOf(KeyWord::Tab)) {
        return FieldKey::Tab;
    }
    if (result.key == KeyOf(KeyWord::ShiftTab)) {
        return FieldKey::ShiftTab;
    }
    return FieldKey::Other;
}

void ToggleCursorName(Shell& shell, std::span<char> buffer) {
    if (FieldLength(buffer) == 0) {
        NameFromCursor(shell, buffer);
    } else {
        EmptyField(buffer);
    }
}

}  // namespace kestrelon
