// The path prompt of the Dir and MakeDir commands: the answer offered from the directory
// under the cursor, Tab to empty it, Shift+Tab for the current path.
#include <algorithm>
#include <span>
#include <string>

#include "browser/browser_context.h"
#include "browser/directory_reading.h"
#include "browser/paths.h"
#include "screen/draw_primitives.h"
#include "screen/prompts.h"
#include "screen/tones.h"

namespace kestrelon {
namespace {

// The directory under the cursor with a trailing backslash, or nothing when the cursor is on
// a file or the list is empty.
std::string DirectoryUnderCursor(BrowserContext& shell) {
    const DirEntry* entry = shell.list.currentEntry;
    if (entry == nullptr || !entry->Has(EntryAttribute::Directory)) {
        return {};
    }
    std::string here = AppendCurrentPath(shell);
    std::string_view name = shell.list.currentName.data();
    if (name.starts_with('.')) {
        return ParentPath(here);
    }
    return here + std::string(name) + '\\';
}

// Puts a text into the answer whole; one that would not fit the field sounds the tone and
// leaves the answer as it was.
void FillAnswer(BrowserContext& shell, std::span<char> answer, const std::string& text) {
    if (text.size() > kResponseLength) {
        StandardTone(shell);
        return;
    }
    std::fill(answer.begin(), answer.end(), '\0');
    std::copy(text.begin(), text.end(), answer.begin());
}

}  // namespace

void AskPathAnswer(BrowserContext& shell, std::string_view label) {
    ClearLineTail(shell, ScreenPos{kPromptRow, kPromptColumn});
    auto& pathAnswer = shell.paths.pathAnswer;
    pathAnswer.fill('\0');
    // The editor holds at most the 64 characters of a response.
    std::span<char> answer(pathAnswer.data(), kResponseBufferSize);
    FillAnswer(shell, answer, DirectoryUnderCursor(shell));

    for (;;) {
        FieldResult result = AskOne(shell, label, answer);
        if (result.key == KeyOf(KeyWord::Tab)) {
            FillAnswer(shell, answer, "");
        } else if (result.key == KeyOf(KeyWord::ShiftTab)) {
            std::string directory = DirectoryUnderCursor(shell);
            FillAnswer(shell, answer, directory.empty() ? AppendCurrentPath(shell) : directory);
        } else {
            break;
        }
    }
}

}  // namespace kestrelon
