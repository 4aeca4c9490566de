// The make codes of the PC/XT keyboard (scan code set 1, US layout): what the keyboard puts at
// port 60h, what the BIOS keeps as the high byte of a key word, and what the host sends for a
// key. A break code is the make code with bit 7 set. The one list of them for the machine, the
// program, the host and the tests.
#pragma once

#include <cstdint>

namespace kestrelon {

enum class KeyScan : uint8_t {
    Esc = 0x01,
    Digit1 = 0x02,  // 1 !
    Digit2 = 0x03,  // 2 @
    Digit3 = 0x04,  // 3 #
    Digit4 = 0x05,  // 4 $
    Digit5 = 0x06,  // 5 %
    Digit6 = 0x07,  // 6 ^
    Digit7 = 0x08,  // 7 &
    Digit8 = 0x09,  // 8 *
    Digit9 = 0x0A,  // 9 (
    Digit0 = 0x0B,  // 0 )
    Minus = 0x0C,   // - _
    Equals = 0x0D,  // = +
    Backspace = 0x0E,
    Tab = 0x0F,
    Q = 0x10,
    W = 0x11,
    E = 0x12,
    R = 0x13,
    T = 0x14,
    Y = 0x15,
    U = 0x16,
    I = 0x17,
    O = 0x18,
    P = 0x19,
    LeftBracket = 0x1A,   // [ {
    RightBracket = 0x1B,  // ] }
    Enter = 0x1C,
    Ctrl = 0x1D,
    A = 0x1E,
    S = 0x1F,
    D = 0x20,
    F = 0x21,
    G = 0x22,
    H = 0x23,
    J = 0x24,
    K = 0x25,
    L = 0x26,
    Semicolon = 0x27,   // ; :
    Apostrophe = 0x28,  // ' "
    Grave = 0x29,       // ` ~
    LeftShift = 0x2A,
    Backslash = 0x2B,  // \ |
    Z = 0x2C,
    X = 0x2D,
    C = 0x2E,
    V = 0x2F,
    B = 0x30,
    N = 0x31,
    M = 0x32,
    Comma = 0x33,   // , <
    Period = 0x34,  // . >
    Slash = 0x35,   // / ?
    RightShift = 0x36,
    KeypadStar = 0x37,  // * on the keypad; with Shift: PrtSc
    Alt = 0x38,
    Space = 0x39,
    CapsLock = 0x3A,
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
    NumLock = 0x45,
    ScrollLock = 0x46,  // with Ctrl: Break
    Home = 0x47,        // keypad 7
    Up = 0x48,          // keypad 8
    PgUp = 0x49,        // keypad 9
    KeypadMinus = 0x4A,
    Left = 0x4B,    // keypad 4
    Centre = 0x4C,  // keypad 5
    Right = 0x4D,   // keypad 6
    KeypadPlus = 0x4E,
    End = 0x4F,   // keypad 1
    Down = 0x50,  // keypad 2
    PgDn = 0x51,  // keypad 3
    Ins = 0x52,   // keypad 0; toggles the insert state when it acts as Ins
    Del = 0x53,   // keypad .
    F11 = 0x57,
    F12 = 0x58,
};

constexpr uint8_t ScanNumber(KeyScan scan) {
    return static_cast<uint8_t>(scan);
}

inline constexpr uint8_t kScanBreakBit = 0x80;
inline constexpr uint8_t kExtendedPrefix = 0xE0;  // enhanced keyboards' grey keys

}  // namespace kestrelon
