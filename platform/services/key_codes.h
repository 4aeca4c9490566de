// The BIOS key word (scan code high, ASCII low) and the key words, scan codes and ASCII codes
// the program tests: the one list of them for the system. Scan codes are those of the PC/XT
// set that INT 16h returns; make codes of the keyboard port are the same numbers.
#pragma once

#include <cstdint>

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

// Scan codes (the high byte of the key word, and the make code at port 60h).
enum class KeyScan : uint8_t {
    Esc = 0x01,
    Backspace = 0x0E,
    Tab = 0x0F,
    Enter = 0x1C,
    Ctrl = 0x1D,  // make code of the Ctrl key
    F1 = 0x3B,
    F2 = 0x3C,
    F3 = 0x3D,
    F4 = 0x3E,
    F5 = 0x3F,
    F6 = 0x40,
    F7 = 0x41,
    F8 = 0x42,
    F9 = 0x43,
    F10 = 0x44,
    Home = 0x47,
    Up = 0x48,
    PgUp = 0x49,
    Left = 0x4B,
    Right = 0x4D,
    End = 0x4F,
    Down = 0x50,
    PgDn = 0x51,
    Ins = 0x52,
    Del = 0x53,
};

constexpr uint8_t ScanNumber(KeyScan scan) {
    return static_cast<uint8_t>(scan);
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
