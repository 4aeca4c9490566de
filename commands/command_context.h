// The commands layer's state, passed to every file command: the browser layer's state (over
// the screen layer's) and the commands' own: the copy buffer, the disk-free window's drive and
// the tree scan. resident/shell.h holds the whole above it.
#pragma once

#include <cstdint>

#include "browser/browser_context.h"
#include "commands/disk_free_state.h"
#include "commands/tree_state.h"

namespace kestrelon {

struct CommandContext : BrowserContext {
    // dataSegment: a paragraph of memory the shell owns for its resident data.
    CommandContext(Machine& machine, uint16_t dataSegment);

    // The copy transfer buffer: shell_data::kCopyBufferBytes in its own segment.
    uint16_t copyBufferSegment;
    DiskFreeState diskFree;
    TreeState tree;  // the tree scan's records, host-side (they exceed a segment)
};

}  // namespace kestrelon
