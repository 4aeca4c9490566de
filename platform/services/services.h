// The program's door into the machine: every service wrapper takes this context, the machine
// whose vector table it calls through and the shell's data segment, where the wrappers place
// the strings they pass to DOS (see shell_data.h).
#pragma once

#include <cstdint>

#include "platform/far_pointer.h"
#include "platform/machine.h"

namespace kestrelon {

struct Services {
    Machine& machine;
    uint16_t dataSegment;

    FarPtr Data(uint16_t offset) const { return FarPtr{dataSegment, offset}; }
};

}  // namespace kestrelon
