// The shared prompts: the file under the cursor as a field's text, the file-name and
// source/target prompts with their Tab and Shift+Tab keys, and the yes/no question.
#include "commands/command_prompts.h"

#include <algorithm>
#include <array>
#include <string>

#include "browser/directory_reading.h"
#include "commands/command_context.h"
#include "screen/draw_primitives.h"
#include "screen/line_editor.h"
#include "screen/prompt_fields.h"
#include "screen/text_routines.h"
#include "screen/tones.h"
#include "screen/windows.h"

namespace kestrelon {
bool FileUnderCursor(const CommandContext& shell) {
    const DirEntry* entry = shell.list.currentEntry;
    return entry != nullptr && !entry->Has(EntryAttribute::Directory);
}

void NameFromCursor(CommandContext& shell, std::span<char> buffer) {
    EmptyField(buffer);
    if (FileUnderCursor(shell)) {
        CopyString(shell.list.currentName.data(), buffer);
    }
}

void ToggleCursorName(CommandContext& shell, std::span<char> buffer) {
    if (FieldLength(buffer) == 0) {
        NameFromCursor(shell, buffer);
    } else {
        EmptyField(buffer);
    }
}

PromptAnswer AskSourceTarget(CommandContext& shell, std::string_view label, std::span<char> source,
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

PromptAnswer AskFileName(CommandContext& shell, std::string_view label, std::span<char> buffer) {
    NameFromCursor(shell, buffer);
    for (;;) {
        FieldResult result = AskOne(shell, label, buffer);
        switch (FieldKeyOf(result)) {
            case FieldKey::Tab:
                ToggleCursorName(shell, buffer);
                break;
            case FieldKey::ShiftTab:
                FillField(shell, buffer, AppendCurrentPath(shell));
                break;
            case FieldKey::Other:
                if (result.length == 0) {
                    DrawCommandBar(shell);
                    return PromptAnswer::Cancelled;
                }
                return PromptAnswer::Accepted;
        }
    }
}

YesNo ConfirmYesNo(CommandContext& shell, std::string_view question, char defaultAnswer) {
    const ScreenPos questionPos{kPromptRow, kPromptColumn};
    ClearLineTail(shell, questionPos);
    shell.video.attrCurrent = LabelAttribute(shell);
    PutString(shell, questionPos, question);
    std::array<char, 2> answer = {defaultAnswer, '\0'};
    auto column = static_cast<uint8_t>(kPromptColumn + ZeroTerminated(question).size());
    EditFieldFromStart(shell, answer, ScreenPos{kPromptRow, column}, 1, 1);
    return UpperCased(answer[0]) == 'Y' ? YesNo::Yes : YesNo::No;
}

}  // namespace kestrelon
