// Key reading through BIOS INT 16h with a one-key push-back, and the key wait that runs
// background work while no key is there.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "screen/video_state.h"

namespace kestrelon {

struct Shell;

// The BIOS key word: scan code in the high byte, ASCII code in the low byte.
struct Key {
    uint16_t word = 0;

    constexpr uint8_t Scan() const { return static_cast<uint8_t>(word >> 8); }
    constexpr uint8_t Ascii() const { return static_cast<uint8_t>(word); }
    constexpr bool operator==(const Key&) const = default;
};

// Key words and the halves the editors test.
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
};

constexpr Key KeyOf(KeyWord word) {
    return Key{static_cast<uint16_t>(word)};
}

enum class KeyScan : uint8_t {
    Esc = 0x01,
    Backspace = 0x0E,
    Up = 0x48,
    Left = 0x4B,
    Right = 0x4D,
    Down = 0x50,
};

enum class KeyAscii : uint8_t {
    None = 0x00,   // cursor and function keys
    CtrlH = 0x08,  // also Backspace
    CtrlL = 0x0C,
    Enter = 0x0D,
    Space = 0x20,
};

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

struct KeyInput {
    uint8_t pendingKeyFlag = kFlagClear;  // FFh when a key is pushed back
    uint16_t pendingKey = 0;
    // Hour and minute seen by the last check of WaitKeyIdle, kept from call to call.
    uint8_t lastHour = 0;
    uint8_t lastMinute = 0;
    Key templateKey{};  // the key that ended the last template edit
};

// Background work of a key wait; an empty routine does nothing.
using WaitRoutine = std::function<void(Shell&)>;

// The pushed-back key if there is one, else BIOS INT 16h function 00h (waits).
Key GetKey(Shell& shell);
// The key waiting, without taking it: the pushed-back one, else BIOS INT 16h function 01h.
std::optional<Key> PeekKey(Shell& shell);
// The next GetKey returns this key; a second push-back replaces the first.
void PushBackKey(Shell& shell, Key key);
// Waits for a key, running the idle routine on every wake-up and the minute routine when the
// DOS time's hour or minute changes. Between checks it sleeps until a key comes, a quarter
// second has passed or the next minute begins.
Key WaitKeyIdle(Shell& shell, const WaitRoutine& idle, const WaitRoutine& minute);

}  // namespace kestrelon
