// The Tree command's records and the state it keeps from one use to the next: the table of
// directories of the last scan, the cursor and the rows shown, and the drive prompt's answer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "browser/prompt_state.h"

namespace kestrelon {

// A directory the scan listed, or one whose path would pass DOS's 63 characters: shown in its
// place in the tree, but never entered, so nothing of it is counted.
enum class TreeRecordKind : uint8_t { Scanned, TooDeep };

// One directory: its indent (2 a level), its name (at most 12 characters, always terminated)
// and what its own files come to. The totals start at zero and never wrap: the bytes are
// counted in 64 bits, from each file's real size, and both totals saturate.
struct TreeRecord {
    uint8_t indent = 0;
    std::array<char, 13> name{};
    uint64_t byteTotal = 0;
    uint32_t fileCount = 0;
    TreeRecordKind kind = TreeRecordKind::Scanned;
};

// The most records a scan keeps; a larger tree shows its first 4,096 directories.
inline constexpr size_t kTreeCapacity = 4096;
inline constexpr size_t kTreeRows = 17;

struct TreeState {
    std::vector<TreeRecord> treeRecords;  // display order; the root first
    uint8_t treeMaxIndent = 0;
    uint8_t treeIndent = 0;
    // The widest "n Files" and "m Bytes" pair of the records, so that the window holds it.
    uint8_t treeStatusWidth = 0;
    char scannedDrive = 0;  // the drive the records belong to; 0 before the first scan
    std::string treeSearchPath = "\\*.*";

    // Indices into treeRecords. treeBottom is treeTop + 16 even past the last record; it is
    // only ever compared, never read through.
    size_t treeTop = 0;
    size_t treeBottom = kTreeRows - 1;
    size_t treeCursor = 0;
    uint8_t cursorRow = 0;  // 0..16: the tree row of the cursor
    uint8_t treeScrolled = 0;
    uint8_t treeAtTop = 0;
    uint8_t treeAtBottom = 0;
    uint8_t treeSilent = 0;

    DriveChoice driveChoice{};

    size_t TreeLast() const { return treeRecords.empty() ? 0 : treeRecords.size() - 1; }
};

}  // namespace kestrelon
