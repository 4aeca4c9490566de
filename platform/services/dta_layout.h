// What a search leaves in the DTA for the program (functions 4Eh and 4Fh): the found entry's
// fields at their DOS offsets. Bytes 00h-14h are DOS's own search state.
#pragma once

#include <cstdint>

namespace kestrelon {

enum class FoundField : uint8_t {
    Attribute = 0x15,  // byte
    Time = 0x16,       // word, DOS packed time
    Date = 0x18,       // word, DOS packed date
    Size = 0x1A,       // doubleword, low word first
    Name = 0x1E,       // 13 bytes, zero-terminated 8.3 name
};

inline constexpr uint16_t kFoundNameBytes = 13;

}  // namespace kestrelon
