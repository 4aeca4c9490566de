// One directory entry as the browser keeps it: a packed 20-byte record whose byte offsets the
// sort keys address.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/dos/dos_attributes.h"

namespace kestrelon {

// The bits of the entry's attribute byte: DOS's, plus the browser's mark.
enum class EntryAttribute : uint8_t {
    ReadOnly = AttributeBit(FileAttribute::ReadOnly),
    Hidden = AttributeBit(FileAttribute::Hidden),
    System = AttributeBit(FileAttribute::System),
    VolumeLabel = AttributeBit(FileAttribute::VolumeLabel),
    Directory = AttributeBit(FileAttribute::Directory),
    Archive = AttributeBit(FileAttribute::Archive),
    Mark = 0x40,  // markFlag: marked for a batch operation
};

inline constexpr uint8_t kMarkFlag = static_cast<uint8_t>(EntryAttribute::Mark);
// The bits a DOS search result may bring in; the mark and bit 7 never come from disk.
inline constexpr uint8_t kDiskAttributeMask = 0x3F;

#pragma pack(push, 1)
struct DirEntry {
    uint32_t fileSize;              // bytes
    uint16_t fileTime;              // hours 15-11, minutes 10-5, seconds/2 4-0
    uint16_t fileDate;              // years since 1980 15-9, month 8-5, day 4-0
    uint8_t attrib;                 // EntryAttribute bits
    std::array<char, 8> baseName;   // upper case, blank-padded, no dot
    std::array<char, 3> extension;  // upper case, blank-padded

    bool Has(EntryAttribute bit) const { return (attrib & static_cast<uint8_t>(bit)) != 0; }
};
#pragma pack(pop)

static_assert(sizeof(DirEntry) == 20);
static_assert(offsetof(DirEntry, fileTime) == 4);
static_assert(offsetof(DirEntry, fileDate) == 6);
static_assert(offsetof(DirEntry, attrib) == 8);
static_assert(offsetof(DirEntry, baseName) == 9);
static_assert(offsetof(DirEntry, extension) == 17);

}  // namespace kestrelon
