#include "platform/bios/bios_timer.h"

#include "platform/bios/bios_data_area.h"

namespace kestrelon {

namespace {

constexpr uint8_t kUserTickInterrupt = 0x1C;

}  // namespace

void TimerInterrupt(Machine& machine) {
    uint32_t ticks = ReadBios32(machine.memory, BiosField::TickCount) + 1;
    if (ticks >= kTicksPerDay) {
        ticks = 0;
        WriteBios8(machine.memory, BiosField::MidnightFlag, 1);
    }
    WriteBios32(machine.memory, BiosField::TickCount, ticks);
    machine.Interrupt(kUserTickInterrupt);
    machine.Out(kPicCommandPort, kPicEndOfInterrupt);
}

}  // namespace kestrelon
