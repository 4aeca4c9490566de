// The shell's critical-error handler: decoding the INT 24h registers into the line's texts
// and answering with the critical-error line; installed by a pop-up or for the whole
// execute-only run.
#include "resident/critical_error_handler.h"

#include "platform/dos/critical_error.h"
#include "platform/dos/dos_devices.h"
#include "platform/dos/dos_layout.h"
#include "platform/services/vectors.h"
#include "resident/resident_state.h"
#include "resident/shell.h"

namespace kestrelon {

namespace {

constexpr uint8_t kCodeMask = 0x0F;
constexpr uint8_t kGeneralFailure = static_cast<uint8_t>(CriticalCode::GeneralFailure);
constexpr uint8_t kDiskGeneralFailure = 0x0D;
constexpr uint16_t kDeviceNameLength = 8;

constexpr uint8_t kCriticalVector = VectorNumber(Vector::CriticalError);

// The calling segment: the return address of the DOS call whose failure raised INT 24h, which
// the frame under the handler's own holds.
uint16_t CriticalCaller(const Machine& machine) {
    return machine.FrameCount() > 1 ? machine.Frame(1).returnAddress.segment : 0;
}

// The answer to the error in the registers: AL set, every other register as it came.
void AnswerCriticalError(Shell& shell, CriticalChoices choices) {
    Machine& machine = shell.machine;
    const Registers saved = machine.cpu;
    const CriticalErrorText error = DecodeCriticalError(machine);
    const CriticalAction action = AskCriticalAnswer(shell, error, choices);
    machine.cpu = saved;
    machine.cpu.ax.SetLow(static_cast<uint8_t>(action));
}

// Points INT 24h at the handler with interrupts disabled; returns the vector it replaced.
FarPtr ExchangeCriticalVector(Machine& machine, FarPtr handler) {
    const bool enabled = machine.InterruptsEnabled();
    machine.DisableInterrupts();
    const FarPtr previous = machine.GetVector(kCriticalVector);
    machine.SetVector(kCriticalVector, handler);
    machine.cpu.Set(Flag::Interrupt, enabled);
    return previous;
}

}  // namespace

CriticalErrorText DecodeCriticalError(const Machine& machine) {
    const Registers& cpu = machine.cpu;
    CriticalErrorText error;
    error.criticalCode = static_cast<uint8_t>(cpu.di & kCodeMask);
    const FarPtr header{cpu.bp, cpu.si};
    // A block device with bit 7 set (a bad FAT) has no name: it is named by its drive.
    const bool characterDevice =
        (cpu.ax.High() & kCriticalDeviceBit) != 0 &&
        (machine.memory.Read16(header + static_cast<uint16_t>(DeviceHeaderField::Attribute)) &
         kCharacterDevice) != 0;
    if (!characterDevice) {
        if (error.criticalCode == kGeneralFailure) {
            error.criticalCode = kDiskGeneralFailure;
        }
        error.deviceText = static_cast<char>('A' + cpu.ax.Low());
        return error;
    }
    for (uint16_t i = 0; i < kDeviceNameLength; ++i) {
        const char c = static_cast<char>(machine.memory.Read8(
            header + static_cast<uint16_t>(static_cast<uint16_t>(DeviceHeaderField::Name) + i)));
        if (c == ' ') {
            break;
        }
        error.deviceText += c;
    }
    return error;
}

void InstallCriticalHandler(Resident& resident) {
    resident.SetChain(
        ChainSlot::SavedCritical,
        ExchangeCriticalVector(resident.machine, resident.Entry(HookEntry::CriticalError)));
}

void RemoveCriticalHandler(Resident& resident) {
    ExchangeCriticalVector(resident.machine, resident.Chain(ChainSlot::SavedCritical));
}

void CriticalErrorHandler(Resident& resident) {
    Machine& machine = resident.machine;
    machine.DisableInterrupts();
    const uint16_t criticalCaller = CriticalCaller(machine);
    // The handler is installed only while the shell is up, and every failing call then is
    // the shell's own work, whichever segment issued it.
    const CriticalChoices choices =
        resident.InstalledAt(criticalCaller) || resident.hotkey.popupActive == kFlagSet
            ? CriticalChoices::RetryIgnore
            : CriticalChoices::RetryAbortIgnore;
    AnswerCriticalError(resident.shell, choices);
}

RunCriticalHandler::RunCriticalHandler(Shell& shell, uint16_t codeSegment)
    : machine_(shell.machine) {
    const FarPtr entry{codeSegment, static_cast<uint16_t>(HookEntry::CriticalError)};
    Shell* owner = &shell;
    machine_.PlaceHandler(entry, [owner](Machine& machine) {
        machine.DisableInterrupts();
        AnswerCriticalError(*owner, CriticalChoices::RetryIgnore);
    });
    savedVector_ = ExchangeCriticalVector(machine_, entry);
}

RunCriticalHandler::~RunCriticalHandler() {
    ExchangeCriticalVector(machine_, savedVector_);
}

}  // namespace kestrelon
