// The shell's resident state at load.
#include "resident/shell.h"

namespace kestrelon {

Shell::Shell(Machine& machineIn, uint16_t dataSegmentIn)
    : BrowserContext(machineIn, dataSegmentIn),
      copyBufferSegment(static_cast<uint16_t>(dataSegmentIn + shell_data::kParagraphs)) {}

}  // namespace kestrelon
