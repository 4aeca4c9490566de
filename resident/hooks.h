// The resident interrupt hooks: the keyboard (INT 9) and keyboard service (INT 16h) hooks that
// raise and act on the hotkey, the DOS hooks (INT 20h, 21h, 25h, 26h, 27h) and the timer hook
// (INT 8) that keep the guard, and the activation decision between them. Each runs as the
// native handler at its entry in the resident segment and passes every call on through its
// chain slot.
#pragma once

#include <cstdint>

namespace kestrelon {

struct Resident;

void KeyboardHook(Resident& resident);
void KeyboardServiceHook(Resident& resident);
void DosHook(Resident& resident);
void TerminateHook(Resident& resident);
void KeepResidentHook(Resident& resident);
void AbsoluteReadHook(Resident& resident);
void AbsoluteWriteHook(Resident& resident);
void TimerHook(Resident& resident);

// What TryPopup does with a pending request in the present state.
enum class PopupDecision : uint8_t {
    NoRequest,  // no hotkey seen
    Refuse,     // DOS or a disk transfer is busy, or a program just started or ended
    Wait,       // a pop-up is already running: the request stays pending
    PopUp,
};

// The guard: reads the state only.
PopupDecision DecidePopup(const Resident& resident);
// Called by KeyboardServiceHook: pops up, refuses with the beep, or leaves the request.
void TryPopup(Resident& resident);

// Consecutive 0Bh polls from which the guard lets a pop-up in.
inline constexpr uint8_t kPollBypassCount = 0x11;

}  // namespace kestrelon
