#include "platform/bios/bios_beep.h"

#include "platform/busy_wait.h"
#include "platform/devices/speaker.h"
#include "platform/devices/system_control_port.h"

namespace kestrelon {

void BiosBeep(Machine& machine) {
    machine.Out(kTimerControlPort, 0xB6);  // channel 2, low then high byte, square wave
    machine.Out(kTimerChannel2Port, static_cast<uint8_t>(kBiosBeepDivisor));
    machine.Out(kTimerChannel2Port, static_cast<uint8_t>(kBiosBeepDivisor >> 8));
    uint8_t kept = machine.In(kSystemControlPort);
    machine.Out(kSystemControlPort,
                static_cast<uint8_t>(kept | static_cast<uint8_t>(SystemControlBit::TimerGate) |
                                     static_cast<uint8_t>(SystemControlBit::SpeakerData)));
    BusyWait(machine, kBiosBeepIterations);
    machine.Out(kSystemControlPort, kept);
}

}  // namespace kestrelon
