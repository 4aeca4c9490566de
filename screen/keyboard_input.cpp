// Key reading with a one-key push-back, and the key wait that runs background routines. The
// wait sleeps on the machine between checks instead of polling: it wakes for a key or when the
// next minute of the DOS clock begins, so a window waiting on its clock wakes once a minute.
#include "screen/keyboard_input.h"

#include <chrono>

#include "platform/services/bios_calls.h"
#include "platform/services/dos_calls.h"
#include "screen/screen_context.h"

namespace kestrelon {
namespace {

Nanoseconds UntilNextMinute(const DosTime& time) {
    auto elapsed =
        std::chrono::seconds(time.second) + std::chrono::milliseconds(time.hundredths * 10);
    return std::chrono::minutes(1) - std::chrono::duration_cast<Nanoseconds>(elapsed);
}

}  // namespace

Key GetKey(ScreenContext& shell) {
    if (shell.keys.pendingKeyFlag == kFlagSet) {
        shell.keys.pendingKeyFlag = kFlagClear;
        return Key{shell.keys.pendingKey};
    }
    return BiosReadKey(shell.machine);
}

std::optional<Key> PeekKey(ScreenContext& shell) {
    if (shell.keys.pendingKeyFlag == kFlagSet) {
        return Key{shell.keys.pendingKey};
    }
    return BiosKeyStatus(shell.machine);
}

void PushBackKey(ScreenContext& shell, Key key) {
    shell.keys.pendingKey = key.word;
    shell.keys.pendingKeyFlag = kFlagSet;
}

Key WaitKeyIdle(ScreenContext& shell, const WaitRoutine& idle, const WaitRoutine& minute) {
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
        DosTime time = DosGetTime(shell.services);
        if (time.hour != shell.keys.lastHour || time.minute != shell.keys.lastMinute) {
            shell.keys.lastHour = time.hour;
            shell.keys.lastMinute = time.minute;
            if (minute) {
                minute(shell);
            }
        }
        machine.WakeAt(machine.Now() + UntilNextMinute(time));
        machine.Idle();
    }
}

}  // namespace kestrelon
