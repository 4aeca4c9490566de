// Where the BIOS code sits in the ROM segment: the entry points of the IBM PC BIOS, so a vector
// that names one looks as it does on the PC.
#pragma once

#include <cstdint>

#include "platform/far_pointer.h"

namespace kestrelon {

inline constexpr uint16_t kBiosSegment = 0xF000;

enum class BiosEntry : uint16_t {
    Keyboard = 0xE987,         // INT 9
    KeyboardService = 0xE82E,  // INT 16h
    PrinterService = 0xEFD2,   // INT 17h
    VideoService = 0xF065,     // INT 10h
    MemorySize = 0xF841,       // INT 12h
    Equipment = 0xF84D,        // INT 11h
    Timer = 0xFEA5,            // INT 8
    UnexpectedIrq = 0xFF23,    // IRQs with no handler of their own: end of interrupt, return
    DummyReturn = 0xFF53,      // IRET: every other vector, INT 1Bh, 1Ch, 23h
};

constexpr FarPtr BiosCode(BiosEntry entry) {
    return FarPtr{kBiosSegment, static_cast<uint16_t>(entry)};
}

}  // namespace kestrelon
