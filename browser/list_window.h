// The list window: one page of the entry table in the grid of the main screen, the cursor bar
// on the current entry, the information line on row 2, and the re-read of the directory.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "browser/dir_entry.h"

namespace kestrelon {

struct BrowserContext;

inline constexpr size_t kInfoLineLength = 74;
using InfoLine = std::array<char, kInfoLineLength>;

// NAME.EXT from the blank-padded name: PROGRAM.COM, README, and "." for the dot entry.
std::string FormatEntryName(const DirEntry& entry);
// The information line of an entry: name, date, time, attribute letters and size.
InfoLine BuildEntryInfoLine(const DirEntry& entry);
// The same with the entry's real size, which fileSize holds only up to FFFFFFFFh. A size of
// up to 11 digits shows whole; a larger one in 1,024 steps with K, M, G or T.
InfoLine BuildEntryInfoLine(const DirEntry& entry, uint64_t size);

// The whole main screen and the page pageIndex, balanced over the columns when it is the last
// page; the cursor is left on cell (0, 0).
void RedrawPage(BrowserContext& shell);
// The same under the given path on row 1: the list's own, while a command has another drive
// current.
void RedrawPage(BrowserContext& shell, std::string_view framePath);
// The bar on the cursor's entry and the information line (which rebuilds currentName). With
// no entry under the cursor there is no bar and the line is blank. When the entry's long name
// changes what the status line shows, the status line is shown again.
void ShowCursorBar(BrowserContext& shell);
// The cursor's entry back in its own colour.
void HideCursorBar(BrowserContext& shell);
// The 14 cells of one grid cell: mark, name, extension, in the entry's colour.
void DrawEntryCell(BrowserContext& shell, uint16_t slot);
// Moves the cursor to a slot of the grid; currentEntry follows it.
void SetCursorSlot(BrowserContext& shell, uint16_t slot);
// Re-reads searchSpec (a Dir filter stays) and shows page 0 with the cursor on its first entry.
void ReadDirectory(BrowserContext& shell);

}  // namespace kestrelon
