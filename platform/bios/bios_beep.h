// The BIOS's own beep (BEL on the teletype, a full key buffer): about 896 Hz for 60 ms through
// timer channel 2 and the speaker bits of port 61h.
#pragma once

#include "platform/machine.h"

namespace kestrelon {

inline constexpr uint16_t kBiosBeepDivisor = 0x0533;
inline constexpr uint32_t kBiosBeepIterations = 0x4000;

void BiosBeep(Machine& machine);

}  // namespace kestrelon
