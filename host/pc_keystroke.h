// What a PC/XT keyboard sends for one key press: the make codes of the held modifiers, the
// key's make and break codes, and the modifiers' break codes in reverse order.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/devices/scan_codes.h"

namespace kestrelon {

// The modifier keys held for a keystroke.
struct KeyModifiers {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;

    bool operator==(const KeyModifiers&) const = default;
};

struct PcKeystroke {
    KeyScan key;
    KeyModifiers modifiers;

    bool operator==(const PcKeystroke&) const = default;

    // The bytes the keyboard sends: Ctrl, Left Shift, Alt makes as held; the key's make and
    // break; the modifiers' breaks, last pressed first released.
    std::vector<uint8_t> ScanCodes() const;
};

}  // namespace kestrelon
