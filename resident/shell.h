// The shell's whole resident state, passed to the operations of the pop-up run in place of the
// static data of the original design: the screen layer's state (screen/screen_context.h) and
// the directory table, the list, the paths, the prompts and the commands' state above it.
#pragma once

#include <cstdint>

#include "browser/entry_table.h"
#include "browser/long_name.h"
#include "browser/page_grid.h"
#include "browser/path_state.h"
#include "browser/purge_find_state.h"
#include "browser/sort_settings.h"
#include "commands/disk_free_state.h"
#include "commands/prompt_state.h"
#include "commands/tree_state.h"
#include "platform/services/shell_data.h"
#include "resident/run_context.h"
#include "screen/screen_context.h"

namespace kestrelon {

struct Shell : ScreenContext, WindowBackdrop {
    // dataSegment: a paragraph of memory the shell owns for its resident data.
    Shell(Machine& machine, uint16_t dataSegment);

    uint16_t CursorSlot() const override;
    void Redraw(ListRedraw redraw, uint16_t cursorSlot) override;

    // The copy transfer buffer: shell_data::kCopyBufferBytes in its own segment.
    uint16_t copyBufferSegment;
    EntryTable entries;
    ListCursor list;
    SearchState search;
    PageGrid pageGrid;
    SortSettings sort;
    RunContext run;
    PathState paths;
    PromptState prompts;
    DiskFreeState diskFree;
    TreeState tree;  // the tree scan's records, host-side (they exceed a segment)
    PurgeState purge;
    FindState find;
    LongNameState longNames;
};

}  // namespace kestrelon
