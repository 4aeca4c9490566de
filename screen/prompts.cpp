// The prompt-line questions on row 22. The label is written in 1Eh (attrNormal on the
// monochrome set) and the response edited one column after it.
#include "screen/prompts.h"

#include <algorithm>
#include <string>

#include "browser/directory_reading.h"
#include "screen/draw_primitives.h"
#include "screen/prompt_fields.h"
#include "screen/shell.h"
#include "screen/text_routines.h"
#include "screen/tones.h"

namespace kestrelon {
namespace {

constexpr uint8_t kPromptLastColumn = 76;

void WriteLabel(Shell& shell, std::string_view label) {
    shell.video.attrCurrent = LabelAttribute(shell);
    PutString(shell, ScreenPos{kPromptRow, kPromptColumn}, label);
}

uint8_t ColumnAfter(size_t column, std::string_view text) {
    return static_cast<uint8_t>(std::min<size_t>(column + ZeroTerminated(text).size() + 1, 255));
}

}  // namespace

uint8_t LabelAttribute(const Shell& shell) {
    return shell.video.IsMono() ? shell.video.attrNormal : kAttrLabel;
}

FieldResult AskOne(Shell& shell, std::string_view label, std::span<char> buffer) {
    ClearLineTail(shell, ScreenPos{kPromptRow, kPromptColumn});
    WriteLabel(shell, label);
    shell.video.attrCurrent = kAttrResponse;
    return EditField(shell, buffer, ScreenPos{kPromptRow, ColumnAfter(kPromptColumn, label)},
                     kResponseLength, kResponseLength);
}

FieldResult AskTwo(Shell& shell, std::string_view label, std::string_view operand,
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

PromptAnswer AskSourceTarget(Shell& shell, std::string_view label, std::span<char> source,
                             std::span<char> target) {
    enum class Form : uint8_t { TwoFields, OneField };
    EmptyField(target);
    NameFromCursor(shell, source);
    Form form = FileUnderCursor(shell) ? Form::TwoFields : Form::OneField;
    // Tab takes the file under the cursor as the source, or drops the source typed or taken:
    // two fields while there is a source.
    auto toggleSource = [&] {
        ToggleCursorName(shell, source);
        form = FieldLength(source) == 0 ? Form::OneField : Form::TwoFields;
    };
    for (;;) {
        if (form == Form::TwoFields) {
            std::string operand(source.data(), FieldLength(source));
            FieldResult result = AskTwo(shell, label, operand, target);
            switch (FieldKeyOf(result)) {
                case FieldKey::ShiftTab:
                    FillField(shell, target, AppendCurrentPath(shell));
                    break;
                case FieldKey::Tab:
                    toggleSource();
                    break;
                case FieldKey::Other:
                    return result.length != 0 ? PromptAnswer::Accepted : PromptAnswer::Cancelled;
            }
        } else {
            FieldResult result = AskOne(shell, label, source);
            switch (FieldKeyOf(result)) {
                case FieldKey::ShiftTab:
                    FillField(shell, source, GetCurrentPath(shell));
                    break;
                case FieldKey::Tab:
                    toggleSource();
                    break;
                case FieldKey::Other:
                    if (result.length == 0) {
                        return PromptAnswer::Cancelled;
                    }
                    EmptyField(target);
                    form = Form::TwoFields;
                    break;
            }
        }
    }
}

}  // namespace kestrelon
