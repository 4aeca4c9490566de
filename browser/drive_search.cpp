// The walk of a whole drive behind Find. Each level of directory has its own DTA in the shell's
// data (the Tree command's per-level DTAs: the two commands never run at once), so a parent's
// search resumes where it stopped once its subdirectory is done, and no list of pending directories
// grows with the drive. The walk never goes deeper than DOS's 63-character directory text, and
// never into a directory through a symbolic link.
#include <array>

#include "browser/browser_context.h"
#include "browser/find.h"
#include "platform/dos/dos_attributes.h"
#include "platform/dos/dta_layout.h"
#include "platform/services/dos_calls.h"
#include "platform/services/shell_data.h"

namespace kestrelon {
namespace {

// Read-only, hidden, system and directory entries: every file, and the directories to enter;
// no directory reached through a symbolic link, so the walk never follows one round a loop.
constexpr uint16_t kWalkAttribute = FileAttribute::ReadOnly | FileAttribute::Hidden |
                                    FileAttribute::System | FileAttribute::Directory |
                                    kSearchWithoutLinks;
constexpr size_t kDrivePrefix = 3;  // "C:\"

FarPtr LevelDta(const BrowserContext& shell, size_t level) {
    return shell.Data(shell_data::TreeDta(level));
}

bool StartLevel(BrowserContext& shell, size_t level, const std::string& directory) {
    return DosFindFirstIn(shell.services, LevelDta(shell, level), directory + "*.*", kWalkAttribute)
        .ok();
}

// The directory text a subdirectory would have: its path without drive, backslashes at the
// ends, and without the root's.
size_t ChildTextLength(const std::string& directory, std::string_view name) {
    return directory.size() - kDrivePrefix + name.size();
}

}  // namespace

std::string FcbFormOf(std::string_view name) {
    std::string form(kFcbNameBytes, ' ');
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    base.substr(0, kFcbBaseNameBytes).copy(form.data(), kFcbBaseNameBytes);
    if (dot != std::string_view::npos) {
        name.substr(dot + 1, kFcbNameBytes - kFcbBaseNameBytes)
            .copy(form.data() + kFcbBaseNameBytes, 3);
    }
    return form;
}

bool MatchesFcbPattern(std::string_view pattern, std::string_view fcbName) {
    if (pattern.size() != kFcbNameBytes || fcbName.size() != kFcbNameBytes) {
        return false;
    }
    for (size_t i = 0; i < kFcbNameBytes; ++i) {
        if (pattern[i] != '?' && pattern[i] != fcbName[i]) {
            return false;
        }
    }
    return true;
}

SearchEnd SearchDrive(BrowserContext& shell, char driveLetter, std::string_view pattern,
                      const DriveSearch& search) {
    const Memory& memory = shell.machine.memory;
    std::string directory{driveLetter, ':', '\\'};
    // Length of the directory's path before each level's own name.
    std::array<size_t, kTreeLevels> parentLength{};
    size_t level = 0;
    if (search.directory(directory) == WalkStep::Stop) {
        return SearchEnd::Stopped;
    }
    bool found = StartLevel(shell, level, directory);
    for (;;) {
        if (!found) {
            if (level == 0) {
                return SearchEnd::Finished;
            }
            directory.resize(parentLength[level]);
            --level;
            found = DosFindNextIn(shell.services, LevelDta(shell, level)).ok();
            continue;
        }
        const FarPtr dta = LevelDta(shell, level);
        const std::string name =
            memory.ReadString(dta + DtaOffset(DtaField::Name), kDtaNameBytes - 1);
        const uint8_t attributes = memory.Read8(dta + DtaOffset(DtaField::Attribute));
        if (HasAttribute(attributes, FileAttribute::Directory)) {
            if (!name.empty() && name[0] != '.' && level + 1 < kTreeLevels &&
                ChildTextLength(directory, name) <= kLongestDirectoryText) {
                ++level;
                parentLength[level] = directory.size();
                directory += name;
                directory += '\\';
                if (search.directory(directory) == WalkStep::Stop) {
                    return SearchEnd::Stopped;
                }
                found = StartLevel(shell, level, directory);
                continue;
            }
        } else if (MatchesFcbPattern(pattern, FcbFormOf(name)) &&
                   search.file(directory, name) == WalkStep::Stop) {
            return SearchEnd::Stopped;
        }
        found = DosFindNext(shell.services).ok();
    }
}

}  // namespace kestrelon
