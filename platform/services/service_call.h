// Calls of BIOS and DOS services through the vector table: the registers are loaded, INT n
// runs, the results are read and the caller's registers are put back, as the thin wrappers of
// a DOS program preserve them.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/machine.h"
#include "platform/services/vectors.h"

namespace kestrelon {

template <typename Setup>
Registers CallService(Machine& machine, uint8_t vector, Setup&& setup) {
    Registers saved = machine.cpu;
    setup(machine.cpu);
    machine.Interrupt(vector);
    Registers results = machine.cpu;
    uint16_t flagsNow = machine.cpu.flags;
    machine.cpu = saved;
    // The interrupt flag is the one thing a service may change for its caller.
    machine.cpu.Set(Flag::Interrupt, (flagsNow & static_cast<uint16_t>(Flag::Interrupt)) != 0);
    return results;
}

template <typename Setup>
Registers CallService(Machine& machine, Vector vector, Setup&& setup) {
    return CallService(machine, VectorNumber(vector), std::forward<Setup>(setup));
}

}  // namespace kestrelon
