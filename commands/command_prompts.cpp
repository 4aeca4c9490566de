// The shared prompts: the file under the cursor as a field's text, the file-name and
// source/target prompts with their Tab and Shift+Tab keys, the yes/no question and the drive
// prompt.
#include "commands/command_prompts.h"

#include <algorithm>
#include <array>
#include <string>

#include "browser/directory_reading.h"
#include "platform/services/dos_calls.h"
#include "resident/shell.h"
#include "screen/draw_primitives.h"
#include "screen/line_editor.h"
#include "screen/prompt_fields.h"
#include "screen/text_routines.h"
#include "screen/tones.h"
#include "screen/windows.h"

namespace kestrelon {
namespace {

constexpr uint8_t kDriveLabelOffset = 2;
constexpr uint8_t kDriveFieldOffset = 9;

char CurrentDriveLetter(Shell& shell) {
    return static_cast<char>('A' + DosCurrentDrive(shell.services));
}

// Makes the lettered drive current; false for a character that is not a drive letter or a
// drive DOS does not have.
bool SelectDriveLetter(Shell& shell, char letter) {
    if (letter < 'A' || letter > 'Z') {
        return false;
    }
    auto drive = static_cast<uint8_t>(letter - 'A');
    DosSelectDisk(shell.services, drive);
    return DosCurrentDrive(shell.services) == drive;
}

}  // namespace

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

void ToggleCursorName(Shell& shell, std::span<char> buffer) {
    if (FieldLength(buffer) == 0) {
        NameFromCursor(shell, buffer);
    } else {
        EmptyField(buffer);
    }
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

PromptAnswer AskFileName(Shell& shell, std::string_view label, std::span<char> buffer) {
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

YesNo ConfirmYesNo(Shell& shell, std::string_view question, char defaultAnswer) {
    const ScreenPos questionPos{kPromptRow, kPromptColumn};
    ClearLineTail(shell, questionPos);
    shell.video.attrCurrent = LabelAttribute(shell);
    PutString(shell, questionPos, question);
    std::array<char, 2> answer = {defaultAnswer, '\0'};
    auto column = static_cast<uint8_t>(kPromptColumn + ZeroTerminated(question).size());
    EditFieldFromStart(shell, answer, ScreenPos{kPromptRow, column}, 1, 1);
    return UpperCased(answer[0]) == 'Y' ? YesNo::Yes : YesNo::No;
}

DriveAnswer AskDrive(Shell& shell, DriveChoice& choice) {
    PromptState& prompts = shell.prompts;
    prompts.driveWasEmpty = kFlagClear;
    const ScreenPos corner = shell.draw.windowRect.topLeft;
    const auto row = static_cast<uint8_t>(corner.row + 1);
    shell.video.attrCurrent = shell.video.attrWindow;
    PutString(shell, ScreenPos{row, static_cast<uint8_t>(corner.column + kDriveLabelOffset)},
              "Drive?");

    choice[0] = UpperCased(choice[0]);
    choice[1] = '\0';
    if (choice[0] == '\0') {
        choice[0] = CurrentDriveLetter(shell);
        prompts.driveWasEmpty = kFlagSet;
    }
    const char previous = choice[0];
    const ScreenPos field{row, static_cast<uint8_t>(corner.column + kDriveFieldOffset)};
    for (;;) {
        shell.video.attrCurrent = shell.video.attrWindow;
        FieldResult result = EditFieldFromStart(shell, choice, field, 1, 1);
        if (HasScan(result.key, KeyScan::Esc)) {
            return DriveAnswer{};
        }
        if (result.length == 0) {
            choice[0] = CurrentDriveLetter(shell);
        }
        choice[0] = UpperCased(choice[0]);
        if (SelectDriveLetter(shell, choice[0])) {
            break;
        }
        StandardTone(shell);
        choice[0] = previous;
    }
    prompts.lastDriveLetter = choice[0];
    bool changed = choice[0] != previous || prompts.driveWasEmpty == kFlagSet;
    return DriveAnswer{changed ? DriveAnswerKind::Changed : DriveAnswerKind::Same, choice[0]};
}

}  // namespace kestrelon
