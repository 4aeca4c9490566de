// The table of the directory shown: the records in directory order, the pointers in display
// order, the counts, and the search strings and DTA every reading uses.
#pragma once

#include <array>
#include <cstdint>

#include "browser/dir_entry.h"
#include "platform/far_pointer.h"

namespace kestrelon {

inline constexpr uint16_t kEntryCapacity = 255;
// Paths stay within DOS's 79 characters; the buffers leave room beyond that.
inline constexpr size_t kPathBufferSize = 128;
inline constexpr size_t kFilespecBufferSize = 13;  // 12 characters and the terminator

struct EntryTable {
    std::array<DirEntry, kEntryCapacity> entryTable{};  // directory order; never moved
    // Display order; the element after the last used one is null.
    std::array<DirEntry*, kEntryCapacity + 1> entryOrder{};
    DirEntry** lastOrderSlot = nullptr;  // element entryCount-1 (element 0 when empty)
    uint16_t entryCount = 0;
    uint8_t markedCount = 0;
};

// The list window's cursor: which page is shown and which entry the cursor is on.
struct ListCursor {
    DirEntry* currentEntry = nullptr;                     // null while the list is empty
    std::array<char, kFilespecBufferSize> currentName{};  // NAME.EXT of currentEntry
    uint16_t cursorSlot = 0;
    uint16_t pageIndex = 0;
};

struct SearchState {
    FarPtr searchDTA;  // in the shell's resident data; set by the shell at start
    std::array<char, kPathBufferSize> searchSpec{};
    std::array<char, kFilespecBufferSize> defaultFilespec{'*', '.', '*', '\0'};
    uint8_t searchFound = 0;  // 1 when the last find-first found an entry
};

}  // namespace kestrelon
