// What the Disk free space command keeps from one use to the next.
#pragma once

#include "browser/prompt_state.h"

namespace kestrelon {

struct DiskFreeState {
    DriveChoice driveChoice{};  // the drive asked for last; empty until the first answer
};

}  // namespace kestrelon
