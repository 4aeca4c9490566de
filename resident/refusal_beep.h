// The refusal beep: about 1165 Hz through timer channel 2 for a busy-wait count.
#pragma once

#include <cstdint>

namespace kestrelon {

class Machine;

inline constexpr uint16_t kRefusalDivisor = 0x0400;
inline constexpr uint16_t kStartupRefusalCount = 0x4000;     // a copy is already installed
inline constexpr uint16_t kActivationRefusalCount = 0x2000;  // the guard refused a pop-up

void RefusalBeep(Machine& machine, uint16_t count);

}  // namespace kestrelon
