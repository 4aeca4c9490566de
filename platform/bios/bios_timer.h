// INT 8, the timer tick: counts ticks since midnight at 0040:006C, flags midnight at 0040:0070,
// calls the user tick INT 1Ch and ends the interrupt.
#pragma once

#include "platform/machine.h"

namespace kestrelon {

void TimerInterrupt(Machine& machine);

}  // namespace kestrelon
