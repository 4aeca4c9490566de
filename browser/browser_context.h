// The browser layer's state, passed to every browser routine: the screen layer's state and the
// directory table, the list and its page, the search, the sort, the paths, the run's EXIT
// path, the drive prompts' memory, Purge's and Find's state and the long names. The commands
// above extend it (resident/shell.h holds the whole).
#pragma once

#include <cstdint>

#include "browser/entry_table.h"
#include "browser/long_name.h"
#include "browser/page_grid.h"
#include "browser/path_state.h"
#include "browser/prompt_state.h"
#include "browser/purge_find_state.h"
#include "browser/run_context.h"
#include "browser/sort_settings.h"
#include "screen/screen_context.h"

namespace kestrelon {

// The list is the page under the windows: a window closing draws it again.
struct BrowserContext : ScreenContext, WindowBackdrop {
    // dataSegment: a paragraph of memory the shell owns for its resident data.
    BrowserContext(Machine& machine, uint16_t dataSegment);

    uint16_t CursorSlot() const override;
    void Redraw(ListRedraw redraw, uint16_t cursorSlot) override;

    EntryTable entries;
    ListCursor list;
    SearchState search;
    PageGrid pageGrid;
    SortSettings sort;
    RunContext run;
    PathState paths;
    PromptState prompts;
    PurgeState purge;
    FindState find;
    LongNameState longNames;
};

}  // namespace kestrelon
