// The install path of start-up: the installation test on the INT 9 vector's segment, the hooks,
// the video segment and cursor word, text mode, the sign-on screen, the cursor below it, and
// keep-resident through the PSP's DOS entry.
#pragma once

#include <cstdint>

namespace kestrelon {

class Machine;
struct Resident;
struct Settings;

// Runs from the program's entry with the switches parsed; the resident segment is PSP + 10h.
// Ends the program: through INT 20h after the refusal beep when a copy already owns INT 9, or
// with DOS's keep-resident call. Neither comes back.
void InstallAndStayResident(Resident& resident, const Settings& settings, uint16_t psp);

// True when the segment that the INT 9 vector names carries the install signature.
bool CopyInstalled(const Machine& machine);

}  // namespace kestrelon
