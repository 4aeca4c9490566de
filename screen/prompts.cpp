// The prompt-line questions on row 22. The label is written in 1Eh (attrNormal on the
// monochrome set) and the response edited one column after it.
#include "screen/prompts.h"

#include <algorithm>
#include <string>

#include "screen/draw_primitives.h"
#include "screen/prompt_fields.h"
#include "screen/screen_context.h"
#include "screen/text_routines.h"
#include "screen/tones.h"

namespace kestrelon {
namespace {

constexpr uint8_t kPromptLastColumn = 76;

void WriteLabel(ScreenContext& shell, std::string_view label) {
    shell.video.attrCurrent = LabelAttribute(shell);
    PutString(shell, ScreenPos{kPromptRow, kPromptColumn}, label);
}

uint8_t ColumnAfter(size_t column, std::string_view text) {
    return static_cast<uint8_t>(std::min<size_t>(column + ZeroTerminated(text).size() + 1, 255));
}

}  // namespace

uint8_t LabelAttribute(const ScreenContext& shell) {
    return shell.video.IsMono() ? shell.video.attrNormal : kAttrLabel;
}

FieldResult AskOne(ScreenContext& shell, std::string_view label, std::span<char> buffer) {
    ClearLineTail(shell, ScreenPos{kPromptRow, kPromptColumn});
    WriteLabel(shell, label);
    shell.video.attrCurrent = kAttrResponse;
    return EditField(shell, buffer, ScreenPos{kPromptRow, ColumnAfter(kPromptColumn, label)},
                     kResponseLength, kResponseLength);
}

FieldResult AskTwo(ScreenContext& shell, std::string_view label, std::string_view operand,
                   std::span<char> buffer) {
    WaitRetrace(shell);
    ClearLineTail(shell, ScreenPos{kPromptRow, kPromptColumn});
    WriteLabel(shell, label);
    shell.video.attrCurrent = shell.video.attrWindow;
    uint8_t operandColumn = ColumnAfter(kPromptColumn, label);
    PutString(shell, ScreenPos{kPromptRow, operandColumn}, operand);
    uint8_t fieldColumn = ColumnAfter(operandColumn, operand);
    size_t operandLength = ZeroTerminated(operand).size();
    // A source that takes the whole width leaves the target the cells up to column 76.
    int width = kResponseLength - static_cast<int>(operandLength);
    if (width < 1) {
        width = std::max(1, kPromptLastColumn - fieldColumn + 1);
    }
    return EditField(shell, buffer, ScreenPos{kPromptRow, fieldColumn}, static_cast<uint8_t>(width),
                     kResponseLength);
}

}  // namespace kestrelon
