// The switch letters of the command tail.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/memory.h"
#include "resident/settings.h"

namespace kestrelon {

// Every switch letter anywhere in the tail takes effect, in order, in either case; blanks and
// every other character are ignored. The tail ends at its first carriage return.
void ParseSwitches(std::string_view tail, Settings& settings);
// The tail of a PSP (from offset 81h), bounded by both its length byte and the carriage return.
std::string_view CommandTailAt(const Memory& memory, uint16_t psp, std::string& storage);

}  // namespace kestrelon
