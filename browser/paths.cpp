// The path change behind Enter, Dir, the pathnames window and the way out of the shell, the
// path arithmetic of Enter and Dir, and Enter itself.
#include "browser/paths.h"

#include "browser/browser_context.h"
#include "browser/directory_reading.h"
#include "browser/list_window.h"
#include "platform/services/dos_calls.h"
#include "screen/text_routines.h"
#include "screen/tones.h"

namespace kestrelon {
namespace {

// "C:\" and the 63 characters of the longest directory DOS keeps.
constexpr size_t kLongestDirectoryPath = 66;

bool HasDrive(std::string_view path) {
    return path.size() >= 2 && path[1] == ':';
}

}  // namespace

PathChange ChangePath(BrowserContext& shell, std::string_view path) {
    if (HasDrive(path)) {
        char letter = UpperCased(path[0]);
        if (letter < 'A' || letter > 'Z') {
            return PathChange::Failed;
        }
        uint8_t drive = static_cast<uint8_t>(letter - 'A');
        DosSelectDisk(shell.services, drive);
        if (DosCurrentDrive(shell.services) != drive) {
            return PathChange::Failed;  // no such drive: DOS kept the one it had
        }
    }
    return DosChangeDirectory(shell.services, path).ok() ? PathChange::Changed : PathChange::Failed;
}

std::string ParentPath(std::string_view path) {
    std::string_view inner = path.substr(0, path.empty() ? 0 : path.size() - 1);
    size_t cut = inner.rfind('\\');
    if (cut == std::string_view::npos) {
        return std::string(path);
    }
    // The root keeps its backslash: C:\A\ gives C:\.
    return std::string(inner.substr(0, cut + 1));
}

std::string DirectoryPart(std::string_view answer) {
    size_t cut = answer.rfind('\\');
    if (cut == std::string_view::npos) {
        return HasDrive(answer) ? std::string(answer.substr(0, 2)) : std::string();
    }
    if (cut == 0 || (cut == 2 && HasDrive(answer))) {
        return std::string(answer.substr(0, cut + 1));  // \ or A:\: a root
    }
    return std::string(answer.substr(0, cut));
}

void EnterEntry(BrowserContext& shell) {
    const DirEntry* entry = shell.list.currentEntry;
    if (entry == nullptr || !entry->Has(EntryAttribute::Directory)) {
        return;
    }
    std::string path = AppendCurrentPath(shell);
    std::string_view name = shell.list.currentName.data();
    if (name.starts_with('.')) {
        // The parent: C:\A\B\ becomes C:\A and C:\A\ becomes C:\.
        path = ParentPath(path);
        if (path.size() > 3) {
            path.pop_back();
        }
    } else {
        if (name.ends_with('.')) {
            name.remove_suffix(1);
        }
        path += name;
        if (path.size() > kLongestDirectoryPath) {
            StandardTone(shell);  // deeper than DOS can go: nothing changes
            return;
        }
    }
    auto& currentPath = shell.paths.currentPath;
    currentPath.fill('\0');
    path.copy(currentPath.data(), currentPath.size() - 1);
    ChangePath(shell, currentPath.data());
    BuildSearchSpec(shell);
    ReadDirectory(shell);
}

}  // namespace kestrelon
