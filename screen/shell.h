// The shell's resident state, passed to every operation in place of the static data of the
// original design: the display, drawing, tone and key state, and the directory table. Data
// that DOS must see (the search DTA, strings passed to DOS) sits in the shell's own resident
// data segment in modelled memory.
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
#include "platform/machine.h"
#include "platform/services/services.h"
#include "platform/services/shell_data.h"
#include "resident/run_context.h"
#include "screen/draw_primitives.h"
#include "screen/keyboard_input.h"
#include "screen/screen_exchange.h"
#include "screen/status_notes.h"
#include "screen/tones.h"
#include "screen/video_state.h"

namespace kestrelon {

struct Shell {
    // dataSegment: a paragraph of memory the shell owns for its resident data.
    Shell(Machine& machine, uint16_t dataSegment);
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    FarPtr Data(uint16_t offset) const { return FarPtr{dataSegment, offset}; }

    Machine& machine;
    uint16_t dataSegment;
    Services services;  // the calls into DOS and the BIOS, placing strings in dataSegment
    // The copy transfer buffer: shell_data::kCopyBufferBytes in its own segment.
    uint16_t copyBufferSegment;
    VideoState video;
    ScreenExchange exchange;
    DrawState draw;
    ToneSettings tones;
    KeyInput keys;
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
    StatusNotes statusNotes;
    LongNameState longNames;
};

}  // namespace kestrelon
