// What the machine asks of the world outside it when the modelled program waits.
#pragma once

#include <optional>

#include "platform/machine_clock.h"

namespace kestrelon {

class Machine;

class MachineHost {
  public:
    virtual ~MachineHost() = default;

    // The program waits and nothing is pending. Show the frame, then block until something
    // arrives from outside (a key, child output) or until the deadline, bring the machine's
    // clock up to date and feed in what arrived. Without a deadline it may block for ever.
    virtual void WaitForEvent(Machine& machine, std::optional<Nanoseconds> deadline) = 0;
};

}  // namespace kestrelon
