// The commands layer's state at load.
#include "commands/command_context.h"

#include "platform/services/shell_data.h"

namespace kestrelon {

CommandContext::CommandContext(Machine& machineIn, uint16_t dataSegmentIn)
    : BrowserContext(machineIn, dataSegmentIn),
      copyBufferSegment(static_cast<uint16_t>(dataSegmentIn + shell_data::kParagraphs)) {}

}  // namespace kestrelon
