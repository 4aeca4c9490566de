// The tree scan's table: one record per directory, in display order. The table is kept in the
// shell's host-side state (4,096 records of 20 bytes exceed a 64 KiB segment); the scan's search
// path and its DTA per level are in the data segment (shell_data.h).
#pragma once

#include <array>
#include <cstdint>

namespace kestrelon {

inline constexpr uint16_t kTreeCapacity = 4096;

struct TreeRecord {
    uint8_t indent = 0;           // column offset of the name: 0 for the root, 2 more a level
    std::array<char, 13> name{};  // the directory's name, zero-terminated ("[ROOT]" for the root)
    uint32_t byteTotal = 0;       // saturating at FFFFFFFFh
    uint16_t fileCount = 0;       // saturating at FFFFh
};

struct TreeTable {
    std::array<TreeRecord, kTreeCapacity> treeRecords{};
    uint16_t recordCount = 0;  // treeLast is recordCount - 1; indexes, never pointers
};

}  // namespace kestrelon
