// The Purge command: the files that match a filespec, offered one at a time for deletion in a
// window at the upper right of the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrelon {

struct BrowserContext;

// The window's left edge: column 33, moved left by as many columns as the path in its top edge
// needs beyond the 37 that fit there (never past column 0).
uint8_t PurgeLeftEdge(size_t pathLength);
// What a found name is joined to, so that the file deleted is the one the search found: the
// spec up to and including its last backslash, else its drive ("A:"), else nothing.
std::string SpecPrefix(std::string_view spec);

// P: asks for a drive and a filespec, offers each matching file with "Delete? (Y/N) ", counts
// the files deleted and re-reads the list when there were any.
void PurgeCommand(BrowserContext& shell);

}  // namespace kestrelon
