// INT 9, the keyboard interrupt: takes the scan code from port 60h, acknowledges it, keeps the
// shift and lock states at 0040:0017/0018 and stores the key words of the PC/XT BIOS.
// INT 16h, the keyboard service, reads them.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace kestrelon {

void KeyboardInterrupt(Machine& machine);
// The work on one scan code, as INT 9 does it after reading the port.
void ProcessScanCode(Machine& machine, uint8_t code);

void KeyboardService(Machine& machine);

}  // namespace kestrelon
