// The Dir command: a directory, a drive or a path with a filespec typed on the prompt line,
// completed with the default filespec, searched, and listed as the new filter.
#include <algorithm>
#include <span>
#include <string>

#include "browser/browser_context.h"
#include "browser/directory_reading.h"
#include "browser/file_error.h"
#include "browser/list_window.h"
#include "browser/paths.h"
#include "platform/services/dos_calls.h"
#include "screen/draw_primitives.h"
#include "screen/prompts.h"
#include "screen/tones.h"
#include "screen/windows.h"

namespace kestrelon {
namespace {

std::string Completed(BrowserContext& shell, std::string answer) {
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
std::string AbsoluteSpec(BrowserContext& shell, const std::string& answer, PathChange moved,
                         size_t capacity) {
    if (moved != PathChange::Changed) {
        return answer;
    }
    size_t cut = answer.find_last_of(":\\");
    std::string spec = AppendCurrentPath(shell) + answer.substr(cut + 1);
    return spec.size() < capacity ? spec : answer;
}

void StoreSearchSpec(BrowserContext& shell, const std::string& spec) {
    auto& buffer = shell.search.searchSpec;
    buffer.fill('\0');
    spec.copy(buffer.data(), buffer.size() - 1);
}

}  // namespace

void DirCommand(BrowserContext& shell) {
    AskPathAnswer(shell, "DIR");
    auto& pathAnswer = shell.paths.pathAnswer;
    std::span<char> answer(pathAnswer.data(), kResponseBufferSize);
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
