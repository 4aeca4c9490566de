#include "platform/busy_wait.h"

namespace kestrelon {

void BusyWait(Machine& machine, uint32_t iterations) {
    const Nanoseconds end = machine.Now() + BusyWaitTime(iterations);
    while (machine.Now() < end) {
        machine.WakeAt(end);
        machine.Idle();
    }
}

}  // namespace kestrelon
