// TryPopup and the DOS-busy guard it consults. The guard tests the absolute-disk flags and the
// DOS call count apart (their sum modulo 256 could read as idle), refuses while DOS is inside
// a critical error, and lets the 0Bh poll bypass excuse only the one 0Bh call in progress,
// never a disk transfer.
#include "platform/services/vectors.h"
#include "resident/hooks.h"
#include "resident/popup_run.h"
#include "resident/refusal_beep.h"
#include "resident/resident_state.h"

namespace kestrelon {

namespace {

// DOS is inside a critical error while its INT 24h call is on the stack: DOS is then in the
// middle of the failing call, whatever the call count says (a program's own handler may read
// its answer through a console function, which resets the count).
bool InCriticalError(const Machine& machine) {
    for (size_t depth = 0; depth < machine.FrameCount(); ++depth) {
        const CallFrame& frame = machine.Frame(depth);
        if (frame.kind == CallKind::Interrupt &&
            frame.vector == VectorNumber(Vector::CriticalError)) {
            return true;
        }
    }
    return false;
}

}  // namespace

PopupDecision DecidePopup(const Resident& resident) {
    const HotkeyState& hotkey = resident.hotkey;
    const GuardState& guard = resident.guard;
    if (hotkey.hotkeyRequest != kFlagSet) {
        return PopupDecision::NoRequest;
    }
    const bool pollBypass = guard.statusPollCount >= kPollBypassCount;
    const uint8_t callsExcused = pollBypass ? 1 : 0;
    if (!pollBypass && guard.terminateGuard != 0) {
        return PopupDecision::Refuse;
    }
    if (guard.diskIoFlags != 0 || guard.dosBusyCount > callsExcused) {
        return PopupDecision::Refuse;
    }
    if (InCriticalError(resident.machine)) {
        return PopupDecision::Refuse;
    }
    if (hotkey.popupActive == kFlagSet) {
        return PopupDecision::Wait;
    }
    return PopupDecision::PopUp;
}

void TryPopup(Resident& resident) {
    HotkeyState& hotkey = resident.hotkey;
    switch (DecidePopup(resident)) {
        case PopupDecision::NoRequest:
        case PopupDecision::Wait:
            return;
        case PopupDecision::Refuse:
            hotkey.hotkeyRequest = kFlagClear;
            RefusalBeep(resident.machine, kActivationRefusalCount);
            return;
        case PopupDecision::PopUp:
            hotkey.popupActive = kFlagSet;
            hotkey.inKeyboardService = kFlagSet;
            PopupRun(resident);
            hotkey.hotkeyRequest = kFlagClear;
            hotkey.popupActive = kFlagClear;
            return;
    }
}

}  // namespace kestrelon
