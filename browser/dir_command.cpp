// The Dir command: a directory, a drive or a path with a filespec typed on the prompt line,
// completed with the default filespec, searched, and listed as the new filter.
#include <algorithm>
#include <span>
#include <string>

#include "browser/directory_reading.h"
#include "browser/list_window.h"
#include "browser/paths.h"
#include "commands/file_error.h"
#include "platform/services/dos_calls.h"
#include "screen/draw_primitives.h"
#include "screen/prompts.h"
#include "screen/shell.h"
#include "screen/tones.h"
#include "screen/windows.h"

namespace kestrelon {
namespace {

// The directory under the cursor with a trailing backslash, or nothing when the cursor is on
// a file or the list is empty.
std::string DirectoryUnderCursor(Shell& shell) {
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
void FillAnswer(Shell& shell, std::span<char> answer, const std::string& text) {
    if (text.size() > kResponseLength) {
        StandardTone(shell);
        return;
    }
    std::fill(answer.begin(), answer.end(), '\0');
    std::copy(text.begin(), text.end(), answer.begin());
}

std::string Completed(Shell& shell, std::string answer) {
    const std::string filespec = shell.search.defaultFilespec.data();
    // A drive or a path ending in a backslash names a directory, whatever the change below
    // makes of it (A: is that drive's current directory, not its root).
    if (answer.ends_with(':') || answer.ends_with('\\')) {
        return answer + filespec;
    }
    const std::string saved = GetCurrentPath(shell);
    const PathChange tried = ChangePath(shell, answer);
    ChangePath(shell, saved);
    if (tried == PathChange::Changed) {
        return answer + '\\' + filespec;
    }
    return answer;  // a path with a filespec of its own
}

// The search spec of the answer once DOS is in its directory: that directory's full path and
// the answer's filespec, so that later readings find the same entries wherever the answer was
// relative to.
std::string AbsoluteSpec(Shell& shell, const std::string& answer, PathChange moved,
                         size_t capacity) {
    if (moved != PathChange::Changed) {
        return answer;
    }
    size_t cut = answer.find_last_of(":\\");
    std::string spec = AppendCurrentPath(shell) + answer.substr(cut + 1);
    return spec.size() < capacity ? spec : answer;
}

void StoreSearchSpec(Shell& shell, const std::string& spec) {
    auto& buffer = shell.search.searchSpec;
    buffer.fill('\0');
    spec.copy(buffer.data(), buffer.size() - 1);
}

}  // namespace

void DirCommand(Shell& shell) {
    ClearLineTail(shell, ScreenPos{kPromptRow, kPromptColumn});
    auto& pathAnswer = shell.paths.pathAnswer;
    pathAnswer.fill('\0');
    // The editor holds at most the 64 characters of a response.
    std::span<char> answer(pathAnswer.data(), kResponseBufferSize);
    FillAnswer(shell, answer, DirectoryUnderCursor(shell));

    for (;;) {
        FieldResult result = AskOne(shell, "DIR", answer);
        if (result.key == KeyOf(KeyWord::Tab)) {
            FillAnswer(shell, answer, "");
        } else if (result.key == KeyOf(KeyWord::ShiftTab)) {
            std::string directory = DirectoryUnderCursor(shell);
            FillAnswer(shell, answer, directory.empty() ? AppendCurrentPath(shell) : directory);
        } else {
            break;
        }
    }

    std::string typed = answer.data();
    if (!typed.empty()) {
        std::string completed = Completed(shell, typed);
        DosSetDta(shell.services, shell.search.searchDTA);
        if (!DosFindFirst(shell.services, completed, kListSearchAttribute).ok()) {
            ReportFileError(shell, FileError::fileNotFound);
        } else {
            pathAnswer.fill('\0');
            completed.copy(pathAnswer.data(), pathAnswer.size() - 1);
            std::string directory = DirectoryPart(completed);
            PathChange moved = directory.empty() ? PathChange::Changed  // the current directory
                                                 : ChangePath(shell, directory);
            StoreSearchSpec(shell,
                            AbsoluteSpec(shell, completed, moved, shell.search.searchSpec.size()));
            ReadDirectory(shell);
        }
    }
    DrawCommandBar(shell);
}

}  // namespace kestrelon
