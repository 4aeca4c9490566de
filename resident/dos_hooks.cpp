// The DOS hooks that keep the guard: DosHook (INT 21h) counts the DOS calls in progress and
// the 0Bh polls, and arms the terminate guard on program start and end; TerminateHook (INT
// 20h) and KeepResidentHook (INT 27h) arm it too; AbsoluteReadHook and AbsoluteWriteHook (INT
// 25h, 26h) flag the raw disk transfer they pass on.
#include <array>

#include "resident/hooks.h"
#include "resident/resident_state.h"

namespace kestrelon {

namespace {

constexpr uint8_t kDosTerminateGuardTicks = 12;
constexpr uint8_t kInterruptTerminateGuardTicks = 18;

enum class DosCall : uint8_t {
    Terminate = 0x00,
    ReadWithEcho = 0x01,
    ReadRaw = 0x07,
    ReadWithoutEcho = 0x08,
    ReadLine = 0x0A,
    InputStatus = 0x0B,
    KeepResident = 0x31,
    Execute = 0x4B,
    TerminateWithCode = 0x4C,
};

// How DosHook treats each function.
enum class CallClass : uint8_t {
    Counted,            // passed on and counted while in progress
    ConsoleInput,       // waits for a key: a program waiting here does not block activation
    InputStatus,        // 0Bh: counted, and counted as a poll
    ProgramStartOrEnd,  // does not come back through the hook
};

constexpr std::array<CallClass, 256> ClassifyCalls() {
    std::array<CallClass, 256> classes{};
    for (DosCall call :
         {DosCall::ReadWithEcho, DosCall::ReadRaw, DosCall::ReadWithoutEcho, DosCall::ReadLine}) {
        classes[static_cast<uint8_t>(call)] = CallClass::ConsoleInput;
    }
    classes[static_cast<uint8_t>(DosCall::InputStatus)] = CallClass::InputStatus;
    for (DosCall call : {DosCall::Terminate, DosCall::KeepResident, DosCall::Execute,
                         DosCall::TerminateWithCode}) {
        classes[static_cast<uint8_t>(call)] = CallClass::ProgramStartOrEnd;
    }
    return classes;
}
constexpr std::array<CallClass, 256> kCallClasses = ClassifyCalls();

enum class Count : uint8_t { No, Yes };

// Calls DOS as an interrupt and returns to the caller with the flags DOS returned.
void CountedCall(Resident& resident, Count count) {
    GuardState& guard = resident.guard;
    if (count == Count::Yes) {
        ++guard.dosBusyCount;
    }
    resident.machine.SimulateInterrupt(resident.Chain(ChainSlot::Dos));
    if (guard.dosBusyCount != 0) {
        --guard.dosBusyCount;
    }
}

void ArmTerminateGuard(GuardState& guard, uint8_t ticks) {
    guard.terminateGuard = ticks;
    guard.dosBusyCount = 0;
    guard.diskIoFlags = 0;
}

void AbsoluteDiskHook(Resident& resident, ChainSlot slot, uint8_t bit) {
    GuardState& guard = resident.guard;
    guard.diskIoFlags = static_cast<uint8_t>(guard.diskIoFlags | bit);
    // INT 25h/26h return with a far return and leave the flags on the caller's stack.
    resident.machine.FarCall(resident.Chain(slot));
    guard.diskIoFlags = static_cast<uint8_t>(guard.diskIoFlags & ~bit);
}

}  // namespace

void DosHook(Resident& resident) {
    Machine& machine = resident.machine;
    GuardState& guard = resident.guard;
    machine.EnableInterrupts();
    switch (kCallClasses[machine.cpu.ax.High()]) {
        case CallClass::ConsoleInput:
            // Also clears counts stranded by a program that Ctrl+C ended inside a call.
            guard.dosBusyCount = 0;
            CountedCall(resident, Count::No);
            return;
        case CallClass::InputStatus:
            ++guard.statusPollCount;
            CountedCall(resident, Count::Yes);
            return;
        case CallClass::ProgramStartOrEnd:
            guard.statusPollCount = 0;
            ArmTerminateGuard(guard, kDosTerminateGuardTicks);
            machine.Jump(resident.Chain(ChainSlot::Dos));
            return;
        case CallClass::Counted:
            guard.statusPollCount = 0;
            CountedCall(resident, Count::Yes);
            return;
    }
}

void TerminateHook(Resident& resident) {
    resident.guard.terminateGuard = kInterruptTerminateGuardTicks;
    resident.machine.Jump(resident.Chain(ChainSlot::Terminate));
}

void KeepResidentHook(Resident& resident) {
    ArmTerminateGuard(resident.guard, kInterruptTerminateGuardTicks);
    resident.machine.Jump(resident.Chain(ChainSlot::KeepResident));
}

void AbsoluteReadHook(Resident& resident) {
    AbsoluteDiskHook(resident, ChainSlot::AbsoluteRead, kAbsoluteReadBit);
}

void AbsoluteWriteHook(Resident& resident) {
    AbsoluteDiskHook(resident, ChainSlot::AbsoluteWrite, kAbsoluteWriteBit);
}

}  // namespace kestrelon
