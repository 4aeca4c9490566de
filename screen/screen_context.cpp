// The screen layer's state at load.
#include "screen/screen_context.h"

namespace kestrelon {

ScreenContext::ScreenContext(Machine& machineIn, uint16_t dataSegmentIn)
    : machine(machineIn), dataSegment(dataSegmentIn), services{machineIn, dataSegmentIn} {}

}  // namespace kestrelon
