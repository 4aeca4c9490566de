// Key reading with a one-key push-back, and the key wait that runs background routines. The
// wait sleeps on the machine between checks instead of polling: it wakes for a key, after a
// quarter second, or when the next minute begins.
#include "screen/keyboard_input.h"

#include <algorithm>
#include <chrono>

#include "screen/dos_calls.h"
#include "screen/pc_hardware.h"
#include "screen/service_call.h"
#include "screen/shell.h"

namespace kestrelon {
namespace {

constexpr Nanoseconds kIdleCheckInterval = std::chrono::milliseconds(250);

Registers CallKeyboard(Shell& shell, BiosKeyboardCall function) {
    return CallService(shell.machine, kBiosKeyboardInterrupt,
                       [&](Registers& cpu) { cpu.ax.SetHigh(static_cast<uint8_t>(function)); });
}

Nanoseconds UntilNextMinute(const DosTime& time) {
    auto elapsed =
        std::chrono::seconds(time.second) + std::chrono::milliseconds(time.hundredths * 10);
    return std::chrono::minutes(1) - std::chrono::duration_cast<Nanoseconds>(elapsed);
}

}  // namespace

Key GetKey(Shell& shell) {
    if (shell.keys.pendingKeyFlag == kFlagSet) {
        shell.keys.pendingKeyFlag = kFlagClear;
        return Key{shell.keys.pendingKey};
    }
    return Key{CallKeyboard(shell, BiosKeyboardCall::ReadKey).ax};
}

std::optional<Key> PeekKey(Shell& shell) {
    if (shell.keys.pendingKeyFlag == kFlagSet) {
        return Key{shell.keys.pendingKey};
    }
    Registers out = CallKeyboard(shell, BiosKeyboardCall::KeyStatus);
    if (out.Test(Flag::Zero)) {
        return std::nullopt;
    }
    return Key{out.ax};
}

void PushBackKey(Shell& shell, Key key) {
    shell.keys.pendingKey = key.word;
    shell.keys.pendingKeyFlag = kFlagSet;
}

Key WaitKeyIdle(Shell& shell, const WaitRoutine& idle, const WaitRoutine& minute) {
    Machine& machine = shell.machine;
    for (;;) {
        std::optional<Key> waiting = PeekKey(shell);
        machine.EnableInterrupts();
        if (waiting) {
            return GetKey(shell);
        }
        if (idle) {
            idle(shell);
        }
        DosTime time = DosGetTime(shell);
        if (time.hour != shell.keys.lastHour || time.minute != shell.keys.lastMinute) {
            shell.keys.lastHour = time.hour;
            shell.keys.lastMinute = time.minute;
            if (minute) {
                minute(shell);
            }
        }
        machine.WakeAt(machine.Now() + std::min(kIdleCheckInterval, UntilNextMinute(time)));
        machine.Idle();
    }
}

}  // namespace kestrelon
