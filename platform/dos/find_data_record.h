// The find-data record that DOS 7's long-name searches fill for the program (714Eh, 714Fh).
#pragma once

#include <cstdint>

#include "platform/dos/directory_search.h"
#include "platform/dos/dos_layout.h"
#include "platform/memory.h"

namespace kestrelon {

// Writes the record of a found entry at `at`, with its times in the format asked for, and
// returns the conversion flags for CX.
uint16_t WriteFindData(Memory& memory, FarPtr at, const FoundEntry& entry,
                       dos::find_data_record::DateTimeFormat format);

}  // namespace kestrelon
