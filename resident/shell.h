// The shell's whole resident state, passed to the operations of the pop-up run in place of the
// static data of the original design: the browser layer's state (browser/browser_context.h,
// over the screen layer's) and the commands' state above it.
#pragma once

#include <cstdint>

#include "browser/browser_context.h"
#include "commands/disk_free_state.h"
#include "commands/tree_state.h"
#include "platform/services/shell_data.h"

namespace kestrelon {

struct Shell : BrowserContext {
    // dataSegment: a paragraph of memory the shell owns for its resident data.
    Shell(Machine& machine, uint16_t dataSegment);

    // The copy transfer buffer: shell_data::kCopyBufferBytes in its own segment.
    uint16_t copyBufferSegment;
    DiskFreeState diskFree;
    TreeState tree;  // the tree scan's records, host-side (they exceed a segment)
};

}  // namespace kestrelon
