// The shell's critical-error handler: decoding the INT 24h registers into the line's texts,
// composing and showing the line, and the answer loop; installed by a pop-up or for the whole
// execute-only run.
#include "resident/critical_error_handler.h"

#include <algorithm>

#include "data/critical_messages.h"
#include "platform/dos/critical_error.h"
#include "platform/dos/dos_devices.h"
#include "platform/dos/dos_layout.h"
#include "platform/services/vectors.h"
#include "resident/resident_state.h"
#include "screen/keyboard_input.h"
#include "screen/shell.h"
#include "screen/text_routines.h"
#include "screen/tones.h"
#include "screen/windows.h"

namespace kestrelon {

namespace {

constexpr uint8_t kCodeMask = 0x0F;
constexpr uint8_t kGeneralFailure = static_cast<uint8_t>(CriticalCode::GeneralFailure);
constexpr uint8_t kDiskGeneralFailure = 0x0D;
constexpr uint16_t kDeviceNameLength = 8;

constexpr uint8_t kCriticalVector = VectorNumber(Vector::CriticalError);

// Codes 0Eh and 0Fh have no text of their own: they read as General Failure.
std::string_view MessageFor(uint8_t criticalCode) {
    return criticalCode < criticalMessages.size() ? criticalMessages[criticalCode]
                                                  : criticalMessages[kGeneralFailure];
}

// The calling segment: the return address of the DOS call whose failure raised INT 24h, which
// the frame under the handler's own holds.
uint16_t CriticalCaller(const Machine& machine) {
    return machine.FrameCount() > 1 ? machine.Frame(1).returnAddress.segment : 0;
}

CriticalAction AskAnswer(Shell& shell, CriticalChoices choices) {
    for (;;) {
        const uint8_t typed = UpperCased(GetKey(shell).Ascii());
        switch (typed) {
            case 'R':
                return CriticalAction::Retry;
            case 'I':
                return CriticalAction::Ignore;
            case 'A':
                if (choices == CriticalChoices::RetryAbortIgnore) {
                    return CriticalAction::Abort;
                }
                break;  // not offered: ignored without a tone
            default:
                StandardTone(shell);
                break;
        }
    }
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

std::string ComposeCriticalLine(const CriticalErrorText& error, CriticalChoices choices) {
    std::string_view message = MessageFor(error.criticalCode);
    std::string_view device = error.deviceText;
    const std::string_view prompt =
        choices == CriticalChoices::RetryIgnore ? kTwoChoicePrompt : kThreeChoicePrompt;
    size_t length = message.size() + device.size() + kCriticalSeparator.size() + prompt.size();
    if (length > kCriticalLineLimit) {
        const size_t cut = std::min(length - kCriticalLineLimit, device.size());
        device.remove_suffix(cut);
        length -= cut;
    }
    if (length > kCriticalLineLimit) {
        message.remove_suffix(std::min(length - kCriticalLineLimit, message.size()));
    }
    std::string line(message);
    line += device;
    line += kCriticalSeparator;
    line += prompt;
    return line;
}

CriticalAction AskCriticalAnswer(Shell& shell, const CriticalErrorText& error,
                                 CriticalChoices choices) {
    SetMessageText(shell, ComposeCriticalLine(error, choices));
    ShowMessageLine(shell);
    StandardTone(shell);
    StandardTone(shell);
    const CriticalAction action = AskAnswer(shell, choices);
    ShowStatusLine(shell);
    return action;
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
