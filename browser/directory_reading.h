// Reading the directory into the entry table: the current path, the search spec built from it
// and the default filespec, and the fill of the table from a DOS directory search.
#pragma once

#include <string>

namespace kestrelon {

struct BrowserContext;

// Drive letter, ":\" and the current directory, without a trailing backslash except in the
// root: C:\ or C:\DOS\UTIL.
std::string GetCurrentPath(BrowserContext& shell);
// GetCurrentPath with a trailing backslash: C:\ or C:\DOS\UTIL\.
std::string AppendCurrentPath(BrowserContext& shell);
// The directory the listed entries lie in: searchSpec up to its last backslash or drive colon
// ("C:\DOS\" of "C:\DOS\*.COM", "A:" of "A:*.*", nothing of "*.*").
std::string SearchSpecDirectory(const BrowserContext& shell);
// DTA := searchDTA; searchSpec := AppendCurrentPath + defaultFilespec; find first on it.
void BuildSearchSpec(BrowserContext& shell);
// DTA := searchDTA; find first on searchSpec as it stands (a Dir filter stays in force).
void StartSearch(BrowserContext& shell);
// Fills the table from the search just started: at most 255 entries in directory order, "."
// kept and ".." left out, every mark cleared, page 0; then sorted by the sort settings. When
// the search holds more, the status line's cut notice is set.
void LoadEntries(BrowserContext& shell);

}  // namespace kestrelon
