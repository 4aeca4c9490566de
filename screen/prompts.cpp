// The prompt-line questions on row 22. The label is written in 1Eh (attrNormal on the
// monochrome set) and the response edited one column after it.
#include "screen/prompts.h"

#include <algorithm>
#include <string>

#include "browser/directory_reading.h"
#include "screen/draw_primitives.h"
#include "screen/shell.h"
#include "screen/text_routines.h"
#include "screen/tones.h"

namespace kestrelon {
namespace {

constexpr uint8_t kPromptLastColumn = 76;

uint8_t LabelAttribute(const Shell& shell) {
    return shell.video.IsMono() ? shell.video.attrNormal : kAttrLabel;
}

void WriteLabel(Shell& shell, std::string_view label) {
    shell.video.attrCurrent = LabelAttribute(shell);
    PutString(shell, ScreenPos{kPromptRow, kPromptColumn}, label);
}

uint8_t ColumnAfter(size_t column, std::string_view text) {
    return static_cast<uint8_t>(std::min<size_t>(column + ZeroTerminated(text).size() + 1, 255));
}

size_t Length(std::span<const char> buffer) {
    return std::find(buffer.begin(), buffer.end(), '\0') - buffer.begin();
}

void Empty(std::span<char> buffer) {
    if (!buffer.empty()) {
        buffer[0] = '\0';
    }
}

// A text put into a field whole, or not at all: one that would not fit the response limit or
// the buffer sounds the tone and leaves the field as it was.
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

// The entry's name as the source; a directory or an empty list gives none.
void SourceFromCursor(Shell& shell, std::span<char> source) {
    Empty(source);
    if (FileUnderCursor(shell)) {
        CopyString(shell.list.currentName.data(), source);
    }
}

}  // namespace

FieldResult AskOne(Shell& shell, std::string_view label, std::span<char> buffer) {
    shell.video.attrCurrent = shell.video.attrNormal;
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
    Form form = Form::OneField;
    Empty(source);
    Empty(target);
    if (FileUnderCursor(shell)) {
        SourceFromCursor(shell, source);
        form = Form::TwoFields;
    }
    for (;;) {
        if (form == Form::TwoFields) {
            std::string operand(source.data(), Length(source));
            FieldResult result = AskTwo(shell, label, operand, target);
            if (result.key == KeyOf(KeyWord::ShiftTab)) {
                FillField(shell, target, AppendCurrentPath(shell));
            } else if (result.key == KeyOf(KeyWord::Tab)) {
                if (Length(source) == 0) {
                    SourceFromCursor(shell, source);
                    form = Length(source) == 0 ? Form::OneField : Form::TwoFields;
                } else {
                    Empty(source);
                    form = Form::OneField;
                }
            } else {
                return result.length != 0 ? PromptAnswer::Accepted : PromptAnswer::Cancelled;
            }
        } else {
            FieldResult result = AskOne(shell, label, source);
            if (result.key == KeyOf(KeyWord::ShiftTab)) {
                FillField(shell, source, GetCurrentPath(shell));
            } else if (result.key == KeyOf(KeyWord::Tab)) {
                if (Length(source) == 0) {
                    SourceFromCursor(shell, source);
                    form = Length(source) == 0 ? Form::OneField : Form::TwoFields;
                } else {
                    Empty(source);
                }
            } else if (result.length == 0) {
                return PromptAnswer::Cancelled;
            } else {
                Empty(target);
                form = Form::TwoFields;
            }
        }
    }
}

}  // namespace kestrelon
