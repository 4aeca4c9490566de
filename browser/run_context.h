// What one run of the main loop saves of the interrupted program's DOS context and where it
// leaves DOS at the end: the disk transfer address, and the EXIT drive and path.
#pragma once

#include <array>
#include <cstdint>

#include "browser/entry_table.h"
#include "platform/far_pointer.h"

namespace kestrelon {

struct RunContext {
    FarPtr savedDta;
    // Drive letter, ":\" and the directory; sized for the longest path DOS returns.
    std::array<char, kPathBufferSize> exitPath{};
    uint8_t exitDrive = 0;  // 0 = A
};

}  // namespace kestrelon
