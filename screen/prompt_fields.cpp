// The response buffer's helpers and the Tab and Shift+Tab keys of the name prompts.
#include "screen/prompt_fields.h"

#include <algorithm>

#include "screen/prompts.h"
#include "screen/screen_context.h"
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

void FillField(ScreenContext& shell, std::span<char> buffer, std::string_view text) {
    if (text.size() > kResponseLength || text.size() + 1 > buffer.size()) {
        StandardTone(shell);
        return;
    }
    std::copy(text.begin(), text.end(), buffer.begin());
    buffer[text.size()] = '\0';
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

}  // namespace kestrelon
