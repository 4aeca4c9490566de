// The DOS call that saves the interrupted program's disk transfer address around a run.
#pragma once

#include "platform/far_pointer.h"

namespace kestrelon {

struct Shell;

// Function 2Fh: the current disk transfer address.
FarPtr DosGetDta(Shell& shell);

}  // namespace kestrelon
