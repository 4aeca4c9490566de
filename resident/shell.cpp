// The shell's resident state at load.
#include "resident/shell.h"

namespace kestrelon {

Shell::Shell(Machine& machineIn, uint16_t dataSegmentIn)
    : CommandContext(machineIn, dataSegmentIn) {}

}  // namespace kestrelon
