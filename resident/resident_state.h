// The resident program's state: the layout of its code-and-data segment (the install
// signature, the hook entries, the chain slots), the hotkey and activation flags, the DOS-busy
// guard and the blanking countdown, and what the hooks work on (the shell and the pop-up's
// main loop).
//
// The hooks are native handlers placed at offsets of the resident segment; the chain slots are
// far pointers in that segment's memory, so another program that hooks a vector later chains
// to our entry exactly as on the PC. The byte flags live in this object, which whoever runs the
// program keeps for as long as the program stays resident.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/far_pointer.h"
#include "platform/machine.h"
#include "screen/video_state.h"

namespace kestrelon {

struct Shell;

// The word at offset 4 of the resident segment, which is also the offset of KeyboardHook's
// entry: the segment that the INT 9 vector names carries it while an installed copy owns INT 9.
inline constexpr uint16_t kInstallSignatureOffset = 0x0004;
inline constexpr uint16_t installSignature = 0x000C;

// Entry offsets of the hooks in the resident segment.
enum class HookEntry : uint16_t {
    Keyboard = 0x000C,         // INT 9: KeyboardHook (the offset the signature names)
    KeyboardService = 0x0020,  // INT 16h: KeyboardServiceHook
    Dos = 0x0030,              // INT 21h: DosHook
    Terminate = 0x0040,        // INT 20h: TerminateHook
    KeepResident = 0x0050,     // INT 27h: KeepResidentHook
    AbsoluteRead = 0x0060,     // INT 25h: AbsoluteReadHook
    AbsoluteWrite = 0x0070,    // INT 26h: AbsoluteWriteHook
    Timer = 0x0080,            // INT 8: TimerHook
    CriticalError = 0x0090,    // INT 24h during a pop-up: CriticalErrorHandler
};

// Far pointers in the resident segment: the previous handlers, and the INT 24h vector saved
// for one pop-up.
enum class ChainSlot : uint16_t {
    Timer = 0x0100,
    Terminate = 0x0104,
    Dos = 0x0108,
    AbsoluteRead = 0x010C,
    AbsoluteWrite = 0x0110,
    KeepResident = 0x0114,
    Keyboard = 0x0118,
    KeyboardService = 0x011C,  // where KeyboardServiceHook passes calls on
    KeyPoll = 0x0120,          // the same handler, for the hook's own key-status polls
    SavedCritical = 0x0124,    // savedCriticalVector
};

// Bytes of the resident segment that the resident code uses; the shell's data must lie above.
inline constexpr uint16_t kResidentDataEnd = 0x0200;

// Flags hold 00h or FFh.
struct HotkeyState {
    uint8_t lastCtrlGroupScan = 0;  // last scan code with bits 1, 5, 6 clear
    uint8_t lastInsGroupScan = 0;   // last scan code with bits 0, 2, 3, 5 clear
    uint8_t hotkeyRequest = kFlagClear;
    uint8_t popupActive = kFlagClear;
    uint8_t inKeyboardService = kFlagClear;
    // The interrupted program's stack, recorded when the keyboard-service hook takes a call.
    // Native code runs on the host's stack, so nothing switches to a private one.
    uint16_t savedStackSegment = 0;
    uint16_t savedStackPointer = 0;
};

struct GuardState {
    uint8_t terminateGuard = 0;   // ticks during which activation is refused
    uint8_t dosBusyCount = 0;     // DOS calls being passed on
    uint8_t diskIoFlags = 0;      // bit 1 absolute read, bit 2 absolute write in progress
    uint8_t statusPollCount = 0;  // consecutive 0Bh calls, wraps at 256
};

inline constexpr uint8_t kAbsoluteReadBit = 0x02;
inline constexpr uint8_t kAbsoluteWriteBit = 0x04;

inline constexpr uint16_t kBlankTimeoutTicks = 0x1554;  // 5460 ticks, about 300 s
inline constexpr uint8_t kReblankTicks = 0x13;

struct BlankingState {
    uint8_t blankingEnabled = kFlagClear;  // the T switch, fixed at installation
    uint16_t blankCountdown = kBlankTimeoutTicks;
    uint8_t reblankCounter = kReblankTicks;
};

// What a pop-up runs between taking the screen and giving it back: the main loop.
using PopupBody = std::function<void(Shell&)>;

struct Resident {
    Resident(Shell& shell, PopupBody popupBody);
    Resident(const Resident&) = delete;
    Resident& operator=(const Resident&) = delete;

    Machine& machine;
    Shell& shell;
    PopupBody popupBody;
    uint16_t codeSegment = 0;  // the resident code-and-data segment, set at installation

    HotkeyState hotkey;
    GuardState guard;
    BlankingState blanking;

    FarPtr At(uint16_t offset) const { return FarPtr{codeSegment, offset}; }
    FarPtr Entry(HookEntry entry) const { return At(static_cast<uint16_t>(entry)); }
    FarPtr Chain(ChainSlot slot) const {
        return machine.memory.ReadFarPtr(At(static_cast<uint16_t>(slot)));
    }
    void SetChain(ChainSlot slot, FarPtr target) {
        machine.memory.WriteFarPtr(At(static_cast<uint16_t>(slot)), target);
    }
    bool InstalledAt(uint16_t segment) const { return segment == codeSegment; }
};

}  // namespace kestrelon
