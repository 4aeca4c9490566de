// The refusal beep: channel 2 as a square wave, the speaker gate and data bits on for the wait,
// port 61h put back afterwards.
#include "resident/refusal_beep.h"

#include "platform/busy_wait.h"
#include "platform/machine.h"
#include "platform/services/pc_hardware.h"

namespace kestrelon {

void RefusalBeep(Machine& machine, uint16_t count) {
    machine.Out(kTimerControlPort, kTimerChannel2SquareWave);
    machine.Out(kTimerChannel2Port, static_cast<uint8_t>(kRefusalDivisor));
    machine.Out(kTimerChannel2Port, static_cast<uint8_t>(kRefusalDivisor >> 8));
    const uint8_t kept = machine.In(kSystemControlPort);
    machine.Out(kSystemControlPort, static_cast<uint8_t>(kept | kSpeakerOnBits));
    BusyWait(machine, count);
    machine.Out(kSystemControlPort, kept);
}

}  // namespace kestrelon
