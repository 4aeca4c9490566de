// A busy-wait loop of the PC, timed as on a 4.77 MHz machine: 4000h iterations take 60 ms.
// The machine clock moves on through Idle, so the host sleeps instead of spinning.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace kestrelon {

inline constexpr Nanoseconds kBusyWaitReference{60'000'000};
inline constexpr uint32_t kBusyWaitReferenceIterations = 0x4000;

constexpr Nanoseconds BusyWaitTime(uint32_t iterations) {
    return Nanoseconds{static_cast<int64_t>(uint64_t{iterations} *
                                            static_cast<uint64_t>(kBusyWaitReference.count()) /
                                            kBusyWaitReferenceIterations)};
}

// Returns once the clock has passed the end of the wait; interrupts that fall due meanwhile
// are taken if IF is set.
void BusyWait(Machine& machine, uint32_t iterations);

}  // namespace kestrelon
