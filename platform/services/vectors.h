// The interrupt numbers the program calls and hooks: the one list of vector numbers for the
// system. Calls go through the vector table, so every hook in the chain sees them.
#pragma once

#include <cstdint>

namespace kestrelon {

enum class Vector : uint8_t {
    Timer = 0x08,            // IRQ 0: the timer tick
    Keyboard = 0x09,         // IRQ 1: a scan code at port 60h
    Video = 0x10,            // BIOS video service
    KeyboardService = 0x16,  // BIOS keyboard service
    Printer = 0x17,          // BIOS printer service
    Terminate = 0x20,        // DOS: end the program (CS = PSP)
    Dos = 0x21,              // DOS function dispatcher
    CriticalError = 0x24,    // DOS: device fault, ask Abort, Retry, Ignore, Fail
    AbsoluteRead = 0x25,     // DOS: raw sector read
    AbsoluteWrite = 0x26,    // DOS: raw sector write
    KeepResident = 0x27,     // DOS: end and stay resident (DX = bytes)
};

constexpr uint8_t VectorNumber(Vector vector) {
    return static_cast<uint8_t>(vector);
}

}  // namespace kestrelon
