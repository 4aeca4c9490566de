// The shell's whole resident state, owned by the pop-up run and passed to its operations in
// place of the static data of the original design: the commands layer's state
// (commands/command_context.h, over the browser's and the screen's).
#pragma once

#include <cstdint>

#include "commands/command_context.h"

namespace kestrelon {

struct Shell final : CommandContext {
    // dataSegment: a paragraph of memory the shell owns for its resident data.
    Shell(Machine& machine, uint16_t dataSegment);
};

}  // namespace kestrelon
