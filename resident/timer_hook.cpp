// TimerHook (INT 8): after the BIOS tick, counts the terminate guard down and, with the T
// switch, runs the blanking countdown.
#include "resident/blanking.h"
#include "resident/hooks.h"
#include "resident/resident_state.h"

namespace kestrelon {

void TimerHook(Resident& resident) {
    resident.machine.SimulateInterrupt(resident.Chain(ChainSlot::Timer));
    GuardState& guard = resident.guard;
    if (guard.terminateGuard != 0) {
        --guard.terminateGuard;
    }
    if (resident.blanking.blankingEnabled == kFlagSet) {
        BlankingTick(resident);
    }
}

}  // namespace kestrelon
