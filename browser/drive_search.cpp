// The walk of a whole drive behind Find. Each level of directory has its own DTA in the shell's
// data (the Tree command's per-level DTAs: the two commands never run at once), so a parent's
// search resumes where it stopped once its subdirectory is done. The walk never goes deeper than
// DOS's 63-character directory text, and never into a directory through a symbolic link.
#include <array>
#include <string>

#include "browser/browser_context.h"
#include "browser/find.h"
#include "platform/dos/dos_attributes.h"
#include "platform/dos/dta_layout.h"
#include "platform/services/dos_calls.h"
#include "platform/services/shell_data.h"

namespace kestrelon {
namespace {

// Each directory is searched once, for the files that match by name (read-only, hidden and
// system ones too) and for every subdirectory whatever its name (bit 40h), none reached
// through a symbolic link, so the walk never follows one round a loop; the files that do not
// match are passed over by their type, unread. Both come in directory order.
constexpr uint16_t kLevelAttribute = FileAttribute::ReadOnly | FileAttribute::Hidden |
                                     FileAttribute::System | FileAttribute::Directory |
                                     kSearchWithoutLinks | kSearchEverySubdirectory;
constexpr size_t kDrivePrefix = 3;  // "C:\"

FarPtr LevelDta(const BrowserContext& shell, size_t level) {
    return shell.Data(shell_data::TreeDta(level));
}

std::string DtaName(const BrowserContext& shell, FarPtr dta) {
    return shell.machine.memory.ReadString(dta + DtaOffset(DtaField::Name), kDtaNameBytes - 1);
}

// The file name a pattern of 11 characters is typed as: "README  T?T" is "README.T?T".
std::string SpecOf(std::string_view pattern) {
    const std::string_view base = pattern.substr(0, kFcbBaseNameBytes);
    const std::string_view extension = pattern.substr(kFcbBaseNameBytes);
    std::string spec(base.substr(0, base.find_last_not_of(' ') + 1));
    if (const size_t end = extension.find_last_not_of(' '); end != std::string_view::npos) {
        spec += '.';
        spec += extension.substr(0, end + 1);
    }
    return spec;
}

bool StartLevel(BrowserContext& shell, size_t level, const std::string& directory,
                std::string_view pattern) {
    return DosFindFirstIn(shell.services, LevelDta(shell, level), directory + SpecOf(pattern),
                          kLevelAttribute)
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
    std::string directory{driveLetter, ':', '\\'};
    // Length of the directory's path before each level's own name.
    std::array<size_t, kTreeLevels> parentLength{};
    size_t level = 0;
    if (search.directory(directory) == WalkStep::Stop) {
        return SearchEnd::Stopped;
    }
    bool found = StartLevel(shell, level, directory, pattern);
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
        const std::string name = DtaName(shell, dta);
        const uint8_t attributes = shell.machine.memory.Read8(dta + DtaOffset(DtaField::Attribute));
        if (!HasAttribute(attributes, FileAttribute::Directory)) {
            // The file as the search matched it: by its DOS name against the pattern.
            if (MatchesFcbPattern(pattern, FcbFormOf(name)) &&
                search.file(directory, name) == WalkStep::Stop) {
                return SearchEnd::Stopped;
            }
        } else if (!name.empty() && name[0] != '.' && level + 1 < kTreeLevels &&
                   ChildTextLength(directory, name) <= kLongestDirectoryText) {
            ++level;
            parentLength[level] = directory.size();
            directory += name;
            directory += '\\';
            if (search.directory(directory) == WalkStep::Stop) {
                return SearchEnd::Stopped;
            }
            found = StartLevel(shell, level, directory, pattern);
            continue;
        }
        found = DosFindNextIn(shell.services, dta).ok();
    }
}

}  // namespace kestrelon
