// One pop-up: the interrupted program's cursor, video state, critical-error vector and screen
// are saved, the main loop runs, and everything is put back in the reverse order.
#pragma once

namespace kestrelon {

struct Resident;

// Called by TryPopup with popupActive set, inside the interrupted program's keyboard call,
// with interrupts enabled.
void PopupRun(Resident& resident);

}  // namespace kestrelon
