// The shell's resident state at load.
#include "screen/shell.h"

namespace kestrelon {

Shell::Shell(Machine& machineIn, uint16_t dataSegmentIn)
    : machine(machineIn),
      dataSegment(dataSegmentIn),
      services{machineIn, dataSegmentIn},
      copyBufferSegment(static_cast<uint16_t>(dataSegmentIn + shell_data::kParagraphs)) {
    search.searchDTA = Data(shell_data::kSearchDta);
    entries.entryOrder[0] = &entries.entryTable[0];
    entries.lastOrderSlot = &entries.entryOrder[0];
}

}  // namespace kestrelon
