// The resident code placed at its entries in the resident segment, and the vectors pointed at
// the hooks with the previous handlers kept in the chain slots.
#pragma once

namespace kestrelon {

struct Resident;

// Places the hooks and the critical-error handler at their entries (codeSegment set).
void PlaceResidentCode(Resident& resident);
// INT 8, 20h, 21h, 25h, 26h and 27h saved, then pointed at their hooks; then INT 9 and 16h
// (whose previous handler fills both of KeyboardServiceHook's slots). Interrupts are disabled
// throughout; each vector is written offset then segment.
void InstallHooks(Resident& resident);

}  // namespace kestrelon
