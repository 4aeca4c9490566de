// The Find command and the search behind it: every directory of a drive, depth-first from its
// root in directory order, each listed through DOS Find First / Find Next on a DTA of its own
// level, its files' names matched against an 11-character pattern by DOS's wildcard rules.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kestrelon {

struct BrowserContext;

// DOS's limit on a directory's text (without drive and leading backslash).
inline constexpr size_t kLongestDirectoryText = 63;

// The 11-character blank-padded form of a DOS 8.3 name: README.TXT gives "README  TXT".
std::string FcbFormOf(std::string_view name);
// Each '?' of the pattern matches any character; every other must be equal.
bool MatchesFcbPattern(std::string_view pattern, std::string_view fcbName);

enum class WalkStep : uint8_t { Continue, Stop };
enum class SearchEnd : uint8_t { Finished, Stopped };

struct DriveSearch {
    // Called as each directory is entered with its path ("C:\", "C:\DOS\UTIL\").
    std::function<WalkStep(std::string_view directory)> directory;
    // Called for each matching file with its directory's path and its name.
    std::function<WalkStep(std::string_view directory, std::string_view name)> file;
};

// Every file (read-only, hidden and system ones too) matching the pattern on the drive, a link
// to a file among them; no directory is entered through a symbolic link. A directory whose text
// would pass 63 characters is not entered, as DOS could not go there. The DTA is left at the
// walk's own; the callbacks must not change it.
SearchEnd SearchDrive(BrowserContext& shell, char driveLetter, std::string_view pattern,
                      const DriveSearch& search);

// F: asks for a drive and a file name, searches the whole drive and lists what it finds.
void FindCommand(BrowserContext& shell);

}  // namespace kestrelon
