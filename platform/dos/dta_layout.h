// The DTA after Find First and Find Next (4Eh, 4Fh): bytes 00h-14h are the search state that
// DOS keeps for Find Next, and the found entry's fields follow at their DOS offsets. A program
// reads only the found entry.
#pragma once

#include <cstdint>

namespace kestrelon {

enum class DtaField : uint8_t {
    Drive = 0x00,            // search state: drive (1 = A)
    Pattern = 0x01,          // search state: 11-byte pattern
    SearchAttribute = 0x0C,  // search state: attribute of the search
    SnapshotKey = 0x0D,      // search state: 32-bit key of this kernel's snapshot
    NextIndex = 0x11,        // search state: 32-bit index of the next entry
    Attribute = 0x15,        // byte
    Time = 0x16,             // word, DOS packed time
    Date = 0x18,             // word, DOS packed date
    Size = 0x1A,             // doubleword, low word first
    Name = 0x1E,             // 13 bytes, zero-terminated 8.3 name
};

constexpr uint16_t DtaOffset(DtaField field) {
    return static_cast<uint16_t>(field);
}

inline constexpr uint16_t kDtaSize = 0x2B;
inline constexpr uint16_t kDtaNameBytes = 13;

}  // namespace kestrelon
