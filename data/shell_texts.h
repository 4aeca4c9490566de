// The fixed texts of the main screen and of the line-input Parts.
#pragma once

#include <string_view>

namespace kestrelon {

inline constexpr std::string_view kProductName = "Kestrelon";
inline constexpr std::string_view kStatusHelpText = " - Press <Alt> <F10> for help";
// On row 24 after a reading that found more entries than the table holds.
inline constexpr std::string_view kCutListingNotice =
    "Only the first 255 entries are shown - use Dir with a filespec";
inline constexpr std::string_view kCommandBarText =
    "  Copy  Dir  Erase  Find  List  MakeDir  Purge  Rename  Sort  Tree  View  ";

inline constexpr std::string_view kRenameLabel = "RENAME";
inline constexpr std::string_view kCopyLabel = "COPY";

inline constexpr std::string_view kInitialFilespec = "*.*";

// The last line of a window that waits for any key.
inline constexpr std::string_view kPressAnyKey = "Press any key to return to menu";

}  // namespace kestrelon
