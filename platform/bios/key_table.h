// The key words of the PC/XT keyboard BIOS: for each scan code of the 83-key keyboard the word
// it gives alone, with Shift, with Ctrl and with Alt (US layout).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/devices/scan_codes.h"

namespace kestrelon {

// How a key reacts to the lock states.
enum class KeyClass : uint8_t {
    Plain,   // Shift alone chooses the column
    Letter,  // Caps Lock inverts Shift
    Keypad,  // Num Lock inverts Shift (the numeric pad)
};

inline constexpr uint16_t kNoKey = 0xFFFF;  // the combination gives no key word

struct KeyRow {
    uint8_t scan;
    KeyClass keyClass;
    uint16_t normal;
    uint16_t shift;
    uint16_t ctrl;
    uint16_t alt;
};

// The row of a make code, if the XT keyboard has that key and it is not a shift key.
const KeyRow* FindKeyRow(uint8_t scan);

// The digit a numeric-pad key stands for (Home 7, Up 8 .. Ins 0), if it is one.
std::optional<uint8_t> KeypadDigit(uint8_t scan);

}  // namespace kestrelon
