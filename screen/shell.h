// The shell's resident state, passed to every operation in place of the static data of the
// original design: the display, drawing, tone and key state, and the directory table. Data
// that DOS must see (the search DTA, strings passed to DOS) sits in the shell's own resident
// data segment in modelled memory.
#pragma once

#include <cstdint>

#include "browser/entry_table.h"
#include "browser/page_grid.h"
#include "browser/path_state.h"
#include "browser/purge_find_state.h"
#include "browser/sort_settings.h"
#include "commands/prompt_state.h"
#include "platform/machine.h"
#include "resident/run_context.h"
#include "screen/draw_primitives.h"
#include "screen/keyboard_input.h"
#include "screen/screen_exchange.h"
#include "screen/tones.h"
#include "screen/video_state.h"

namespace kestrelon {

// Offsets in the shell's resident data segment.
namespace shell_data {
inline constexpr uint16_t kSearchDta = 0x0000;  // 43 bytes: searchDTA
inline constexpr uint16_t kFcb = 0x0030;        // 37 bytes: control block for function 29h
inline constexpr uint16_t kName = 0x0058;       // 13 bytes: a name passed to function 29h
inline constexpr uint16_t kPath = 0x0068;       // 128 bytes: a path passed to DOS
inline constexpr uint16_t kDirectory = 0x00E8;  // 64 bytes: function 47h's answer
inline constexpr uint16_t kScanDta = 0x0128;    // 43 bytes: scanDTA, Purge's search
// One DTA for each level of Find's walk: the root and the 32 levels of subdirectory that a
// directory text of 63 characters can hold.
inline constexpr uint16_t kFindDtas = 0x0158;
inline constexpr uint16_t kFindLevels = 33;
inline constexpr uint16_t kFindDtaSize = 0x30;  // 43 bytes, kept 16-byte aligned
inline constexpr uint16_t kSize = kFindDtas + kFindLevels * kFindDtaSize;  // bytes reserved
}  // namespace shell_data

struct Shell {
    // dataSegment: a paragraph of memory the shell owns for its resident data.
    Shell(Machine& machine, uint16_t dataSegment);
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    FarPtr Data(uint16_t offset) const { return FarPtr{dataSegment, offset}; }

    Machine& machine;
    uint16_t dataSegment;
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
    PurgeState purge;
    FindState find;
};

}  // namespace kestrelon
