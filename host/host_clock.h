// The machine's clock on the host: it follows the monotonic clock from where the machine stood
// at the start. The program's port reads cost bus time, so the machine may run ahead; it is
// never held back to wait for real time: the offset moves on instead, so that every later
// stretch of real time is the same stretch of machine time (a tick every 55 ms).
#pragma once

#include <chrono>

#include "platform/machine.h"

namespace kestrelon {

class HostClock {
  public:
    explicit HostClock(const Machine& machine)
        : origin_(std::chrono::steady_clock::now()), offset_(machine.Now()) {}

    // Real time now, on the machine's scale.
    Nanoseconds Now() const { return offset_ + RealElapsed(); }

    // Real time since the start, which the offset does not move: for the host's own timeouts
    // (the escape timeout), which must not run out while the machine runs ahead (the tones of
    // a burst of typed-ahead keys).
    Nanoseconds RealElapsed() const {
        return std::chrono::duration_cast<Nanoseconds>(std::chrono::steady_clock::now() -
                                                       origin_);
    }
    // A moment of RealElapsed on the machine's scale as it stands now.
    Nanoseconds OnMachineScale(Nanoseconds realElapsed) const { return offset_ + realElapsed; }

    // Brings the machine up to real time, or the offset up to the machine.
    void Sync(Machine& machine) {
        const Nanoseconds mapped = Now();
        if (mapped < machine.Now()) {
            offset_ += machine.Now() - mapped;
        } else {
            machine.AdvanceTo(mapped);
        }
    }

  private:
    std::chrono::steady_clock::time_point origin_;
    Nanoseconds offset_;  // machine time minus real time since origin_
};

}  // namespace kestrelon
