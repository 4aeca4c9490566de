// KeyboardServiceHook (INT 16h): before the key functions 00h-02h it gives a pending hotkey
// request its chance (TryPopup); then it passes the caller's call on, which the BIOS answers.
// For a key read it waits here until a key is there, so the pop-up can start while the program
// waits.
#include "platform/services/bios_calls.h"
#include "resident/hooks.h"
#include "resident/resident_state.h"

namespace kestrelon {

namespace {

constexpr auto kReadKey = static_cast<uint8_t>(BiosKeyboardCall::ReadKey);
constexpr auto kKeyStatus = static_cast<uint8_t>(BiosKeyboardCall::KeyStatus);
constexpr uint8_t kFirstPassedFunction = 0x03;

// Key status through the second chain slot, called directly, not through the vector.
bool KeyWaiting(Resident& resident) {
    Machine& machine = resident.machine;
    machine.cpu.ax.SetHigh(kKeyStatus);
    machine.SimulateInterrupt(resident.Chain(ChainSlot::KeyPoll));
    return !machine.cpu.Test(Flag::Zero);
}

}  // namespace

void KeyboardServiceHook(Resident& resident) {
    Machine& machine = resident.machine;
    HotkeyState& hotkey = resident.hotkey;
    machine.DisableInterrupts();
    const uint8_t function = machine.cpu.ax.High();
    if (hotkey.inKeyboardService == kFlagSet || function >= kFirstPassedFunction) {
        machine.Jump(resident.Chain(ChainSlot::KeyboardService));
        return;
    }

    hotkey.inKeyboardService = kFlagSet;
    const Registers caller = machine.cpu;
    hotkey.savedStackSegment = caller.ss;
    hotkey.savedStackPointer = caller.sp;
    machine.EnableInterrupts();

    if (function == kReadKey) {
        // A wait in the machine's idle, not a spin: the host sleeps until a key or a tick.
        for (;;) {
            TryPopup(resident);
            if (KeyWaiting(resident)) {
                break;
            }
            machine.Idle();
        }
    }
    TryPopup(resident);

    machine.DisableInterrupts();
    machine.cpu = caller;
    machine.EnableInterrupts();
    hotkey.inKeyboardService = kFlagClear;
    machine.Jump(resident.Chain(ChainSlot::KeyboardService));
}

}  // namespace kestrelon
