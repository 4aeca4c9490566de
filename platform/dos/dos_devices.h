// The DOS device headers: the chain of driver headers in the DOS data segment. A critical error
// on a character device passes its header to INT 24h at BP:SI; the name field at 0Ah is how the
// handler names the device.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/far_pointer.h"
#include "platform/memory.h"

namespace kestrelon {

// The devices DOS itself provides.
enum class DosDevice : uint8_t {
    Null,     // NUL: swallows what is written, reads as empty
    Console,  // CON: keyboard through INT 16h, screen through INT 10h
    Printer,  // PRN: the same as LPT1
    Lpt1,
    Lpt2,
    Lpt3,
    Aux,   // AUX: discards output, reads as empty
    Com1,  // COM1-COM4: no host port stands behind them, so they are not ready
    Com2,
    Com3,
    Com4,
    Disk,  // the block device behind every drive letter
};

// What reading and writing a character device does.
enum class DeviceBehaviour : uint8_t {
    Console,   // reads the keyboard, writes the screen
    Printer,   // writes through the BIOS printer service; reads as empty
    Empty,     // swallows what is written, reads as empty
    NotReady,  // a serial port with no host port behind it: every transfer is not ready
};

// Header fields (offsets inside an 18-byte header).
enum class DeviceHeaderField : uint8_t {
    Next = 0x00,       // far pointer to the next header, FFFF:FFFF at the end
    Attribute = 0x04,  // bit 15 set: character device
    Strategy = 0x06,
    Interrupt = 0x08,
    Name = 0x0A,  // 8 bytes, blank-padded (a block device: unit count, then zeros)
};

inline constexpr uint16_t kCharacterDevice = 0x8000;
// 4400h's device information (DX): bit 7 set for a device, clear for a file.
inline constexpr uint16_t kDeviceInformationIsDevice = 0x0080;
inline constexpr uint16_t kDeviceHeaderSize = 18;

// Writes the chain into memory at the DOS data segment.
void WriteDeviceHeaders(Memory& memory);

// Address of a device's header.
FarPtr DeviceHeaderOf(DosDevice device);

// The character device that a file name names ("CON", "prn.txt", "LPT1", "nul"), if any. A
// host file of such a name is reached only through its alias.
std::optional<DosDevice> DeviceNamed(std::string_view fileName);

DeviceBehaviour BehaviourOf(DosDevice device);

// IOCTL 4400h's word for a handle on a character device: bit 7 set (a device), and the header's
// bits for standard input, standard output, NUL, clock and fast console output (bits 0-4).
uint16_t DeviceInformationOf(DosDevice device);

// LPT number (0-2) of a printer device.
std::optional<uint16_t> PrinterPortOf(DosDevice device);

}  // namespace kestrelon
