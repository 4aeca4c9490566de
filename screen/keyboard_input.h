// Key reading through BIOS INT 16h with a one-key push-back, and the key wait that runs
// background work while no key is there.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/services/key_codes.h"
#include "screen/video_state.h"

namespace kestrelon {

struct ScreenContext;

struct KeyInput {
    uint8_t pendingKeyFlag = kFlagClear;  // FFh when a key is pushed back
    uint16_t pendingKey = 0;
    // Hour and minute seen by the last check of WaitKeyIdle, kept from call to call.
    uint8_t lastHour = 0;
    uint8_t lastMinute = 0;
    Key templateKey{};  // the key that ended the last template edit
};

// Background work of a key wait; an empty routine does nothing.
using WaitRoutine = std::function<void(ScreenContext&)>;

// The pushed-back key if there is one, else BIOS INT 16h function 00h (waits).
Key GetKey(ScreenContext& shell);
// The key waiting, without taking it: the pushed-back one, else BIOS INT 16h function 01h.
std::optional<Key> PeekKey(ScreenContext& shell);
// The next GetKey returns this key; a second push-back replaces the first.
void PushBackKey(ScreenContext& shell, Key key);
// Waits for a key, running the idle routine on every wake-up and the minute routine when the
// DOS time's hour or minute changes. Between checks it sleeps until a key comes or the next
// minute begins.
Key WaitKeyIdle(ScreenContext& shell, const WaitRoutine& idle, const WaitRoutine& minute);

}  // namespace kestrelon
