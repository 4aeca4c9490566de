// Machine time: nanoseconds since power-on. Tests step it; the host ties it to the
// monotonic clock.
#pragma once

#include <chrono>
#include <cstdint>

namespace kestrelon {

using Nanoseconds = std::chrono::nanoseconds;

// The PIT input clock and the BIOS tick: channel 0 counts 65,536 cycles per tick.
inline constexpr uint64_t kPitHz = 1'193'182;
inline constexpr uint64_t kPitCyclesPerTick = 65'536;

// Ticks that have fallen due by a time (about 18.2065 a second). Whole seconds and the rest
// are converted apart so that no product overflows 64 bits.
constexpr uint64_t TicksAt(Nanoseconds time) {
    const uint64_t ns = static_cast<uint64_t>(time.count());
    const uint64_t cycles =
        ns / 1'000'000'000u * kPitHz + ns % 1'000'000'000u * kPitHz / 1'000'000'000u;
    return cycles / kPitCyclesPerTick;
}

// The time at which a tick falls due (the first instant at which TicksAt reaches it).
constexpr Nanoseconds TickTime(uint64_t tick) {
    const uint64_t cycles = tick * kPitCyclesPerTick;
    const uint64_t ns =
        cycles / kPitHz * 1'000'000'000u + (cycles % kPitHz * 1'000'000'000u + kPitHz - 1) / kPitHz;
    return Nanoseconds{static_cast<int64_t>(ns)};
}

}  // namespace kestrelon
