// The BIOS key word (scan code high, ASCII low) and the key words and ASCII codes the program
// tests: the one list of them for the system. The scan codes (scan_codes.h) are those of the
// PC/XT set that INT 16h returns; make codes of the keyboard port are the same numbers.
#pragma once

#include <cstdint>

#include "platform/devices/scan_codes.h"

namespace kestrelon {

struct Key {
    uint16_t word = 0;

    constexpr uint8_t Scan() const { return static_cast<uint8_t>(word >> 8); }
    constexpr uint8_t Ascii() const { return static_cast<uint8_t>(word); }
    constexpr bool operator==(const Key&) const = default;
};

// Whole key words.
enum class KeyWord : uint16_t {
    Enter = 0x1C0D,
    Esc = 0x011B,
    Backspace = 0x0E08,
    Tab = 0x0F09,
    ShiftTab = 0x0F00,
    Left = 0x4B00,
    Right = 0x4D00,
    Up = 0x4800,
    Down = 0x5000,
    AltF10 = 0x7100,
};

constexpr Key KeyOf(KeyWord word) {
    return Key{static_cast<uint16_t>(word)};
}

// ASCII codes (the low byte of the key word).
enum class KeyAscii : uint8_t {
    None = 0x00,   // cursor and function keys
    CtrlH = 0x08,  // also Backspace
    CtrlJ = 0x0A,  // also Ctrl+Enter
    CtrlK = 0x0B,
    CtrlL = 0x0C,
    Enter = 0x0D,  // also Ctrl+M
    Esc = 0x1B,
    Space = 0x20,
};

constexpr uint8_t AsciiNumber(KeyAscii ascii) {
    return static_cast<uint8_t>(ascii);
}

constexpr bool HasScan(Key key, KeyScan scan) {
    return key.Scan() == static_cast<uint8_t>(scan);
}
constexpr bool HasAscii(Key key, KeyAscii ascii) {
    return key.Ascii() == static_cast<uint8_t>(ascii);
}
// A cursor key: ASCII 00h with that scan code.
constexpr bool IsCursorKey(Key key, KeyScan scan) {
    return HasAscii(key, KeyAscii::None) && HasScan(key, scan);
}

}  // namespace kestrelon
