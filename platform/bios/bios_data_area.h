// The BIOS data area at segment 0040h: the fields the BIOS keeps and programs read.
#pragma once

#include <cstdint>

#include "platform/memory.h"

namespace kestrelon {

inline constexpr uint16_t kBiosDataSegment = 0x0040;

enum class BiosField : uint16_t {
    PrinterPorts = 0x0008,   // words: base ports of LPT1..LPT3, 0 when absent
    Equipment = 0x0010,      // word: installed equipment; bits 4-5 the initial video
    MemorySize = 0x0013,     // word: KiB of conventional memory
    ShiftFlags = 0x0017,     // byte: shift and lock states (ShiftFlag)
    ShiftFlags2 = 0x0018,    // byte: lock keys held down (ShiftFlag2)
    AltKeypad = 0x0019,      // byte: number being typed with Alt and the keypad
    KeyBufferHead = 0x001A,  // word: offset of the next key to read
    KeyBufferTail = 0x001C,  // word: offset where the next key is stored
    KeyBuffer = 0x001E,      // 16 words, a ring
    KeyBufferEnd = 0x003E,
    VideoMode = 0x0049,        // byte: current video mode
    Columns = 0x004A,          // word: characters per row
    PageSize = 0x004C,         // word: bytes per video page
    PageOffset = 0x004E,       // word: start of the active page in video memory
    CursorPositions = 0x0050,  // 8 words: row high, column low, one per page
    CursorType = 0x0060,       // word: start scan line high, end line low
    ActivePage = 0x0062,       // byte
    CrtcBase = 0x0063,         // word: 3D4h colour, 3B4h monochrome
    ModeControl = 0x0065,      // byte: last value written to the mode-control register
    ColourSelect = 0x0066,     // byte: last value written to the colour-select register
    TickCount = 0x006C,        // dword: timer ticks since midnight
    MidnightFlag = 0x0070,     // byte: set when the count passed midnight
    BreakFlag = 0x0071,        // byte: bit 7 set by Ctrl+Break
    KeyboardFlags3 = 0x0096,   // byte: bit 1 set after the E0h prefix of a grey key
};

// Bits of the equipment word.
enum class EquipmentBit : uint16_t {
    VideoMask = 0x0030,        // initial video mode
    VideoColour80 = 0x0020,    // colour adapter, 80x25
    VideoMonochrome = 0x0030,  // monochrome adapter
    PrinterCountShift = 14,    // bits 14-15: number of printers
};

// Bits of 0040:0017.
enum class ShiftFlag : uint8_t {
    RightShift = 0x01,
    LeftShift = 0x02,
    Ctrl = 0x04,
    Alt = 0x08,
    ScrollLock = 0x10,
    NumLock = 0x20,
    CapsLock = 0x40,
    Insert = 0x80,
};

// Bits of 0040:0018: the toggle keys held down, so a repeat does not toggle again.
enum class ShiftFlag2 : uint8_t {
    Hold = 0x08,
    ScrollLockDown = 0x10,
    NumLockDown = 0x20,
    CapsLockDown = 0x40,
    InsertDown = 0x80,
};

inline constexpr uint8_t kBreakBit = 0x80;
inline constexpr uint8_t kExtendedPrefixSeen = 0x02;  // in KeyboardFlags3
inline constexpr uint32_t kTicksPerDay = 0x1800B0;

constexpr FarPtr BiosAddress(BiosField field, uint16_t delta = 0) {
    return FarPtr{kBiosDataSegment, static_cast<uint16_t>(static_cast<uint16_t>(field) + delta)};
}

inline uint8_t ReadBios8(const Memory& memory, BiosField field, uint16_t delta = 0) {
    return memory.Read8(BiosAddress(field, delta));
}
inline uint16_t ReadBios16(const Memory& memory, BiosField field, uint16_t delta = 0) {
    return memory.Read16(BiosAddress(field, delta));
}
inline void WriteBios8(Memory& memory, BiosField field, uint8_t value, uint16_t delta = 0) {
    memory.Write8(BiosAddress(field, delta), value);
}
inline void WriteBios16(Memory& memory, BiosField field, uint16_t value, uint16_t delta = 0) {
    memory.Write16(BiosAddress(field, delta), value);
}
inline uint32_t ReadBios32(const Memory& memory, BiosField field) {
    return ReadBios16(memory, field) | (uint32_t{ReadBios16(memory, field, 2)} << 16);
}
inline void WriteBios32(Memory& memory, BiosField field, uint32_t value) {
    WriteBios16(memory, field, static_cast<uint16_t>(value));
    WriteBios16(memory, field, static_cast<uint16_t>(value >> 16), 2);
}

inline bool TestShift(const Memory& memory, ShiftFlag flag) {
    return (ReadBios8(memory, BiosField::ShiftFlags) & static_cast<uint8_t>(flag)) != 0;
}

}  // namespace kestrelon
