// The screen blanking timeout: the display switched off through the mode-control register and
// the cursor through the 6845 after about five minutes without a keyboard interrupt, again
// every 20 ticks while blank, and on again at the next keyboard interrupt. The controller is
// reached through what the BIOS data area records about it.
#pragma once

namespace kestrelon {

class Machine;
struct Resident;

// Video signal off (mode-control value with bit 3 clear), cursor lines 2Bh/0Ch: hidden. The
// BIOS data area is left as it is.
void BlankDisplay(Machine& machine);
// Mode-control value and cursor lines back from the BIOS data area.
void UnblankDisplay(Machine& machine);

// The timer side, once per tick with the T switch.
void BlankingTick(Resident& resident);
// The keyboard side, at every keyboard interrupt: unblank if blank, restart the countdown.
void BlankingKeystroke(Resident& resident);

}  // namespace kestrelon
