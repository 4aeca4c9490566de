// The sort order of the directory list: which key of a DirEntry is compared and how, the
// direction, and the choices the Sort dialog shows first. Kept for the program's whole life.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "screen/video_state.h"

namespace kestrelon {

struct BrowserContext;

enum class SortCompare : uint8_t {
    Text,     // sortKeyLength bytes from sortKeyOffset, byte by byte
    Numeric,  // the word at sortKeyOffset, then the word two bytes lower
};

// The key choices in the order the dialog offers them.
enum class SortKeyChoice : uint8_t { FileName, Extension, CreationDate, Size, None };
enum class SortOrderChoice : uint8_t { Ascending, Descending };

struct SortSettings {
    uint8_t sortEnabled = kFlagSet;  // FFh: sort after every reading
    uint16_t sortKeyOffset = 9;
    uint8_t sortDescending = 0;  // 1: descending
    SortCompare sortCompare = SortCompare::Text;
    uint16_t sortKeyLength = 11;
    SortKeyChoice sortKeyChoice = SortKeyChoice::FileName;
    SortOrderChoice sortOrderChoice = SortOrderChoice::Ascending;

    bool operator==(const SortSettings&) const = default;
};

// One key of the table: its dialog text and where it lies in a DirEntry.
struct SortKeyRow {
    SortKeyChoice choice;
    std::string_view text;
    uint16_t offset;
    SortCompare compare;
    uint16_t length;  // bytes compared by the text comparison
};

inline constexpr std::array<SortKeyRow, 4> kSortKeys = {{
    {SortKeyChoice::FileName, "FILE NAME", 9, SortCompare::Text, 11},
    {SortKeyChoice::Extension, "EXTENSION", 17, SortCompare::Text, 3},
    {SortKeyChoice::CreationDate, "CREATION DATE", 6, SortCompare::Numeric, 0},
    {SortKeyChoice::Size, "SIZE", 2, SortCompare::Numeric, 0},
}};

inline constexpr std::string_view kSortNoneText = "NONE";

// A key switch or dialog choice: the key's offset, comparison and length and the choice shown
// next time; sortEnabled is left as it is. NONE only clears sortEnabled.
void ChooseSortKey(SortSettings& settings, SortKeyChoice choice);
void ChooseSortOrder(SortSettings& settings, SortOrderChoice choice);
std::string_view SortKeyText(SortKeyChoice choice);

// Sorts entryOrder[0 .. entryCount-1] by the settings with a stable exchange sort; nothing
// when sorting is off. Records, marks and pageIndex are untouched.
void SortEntries(BrowserContext& shell);
// The Sort command: the key dialog, the order dialog, then a sort or (NONE) a re-read.
void SortCommand(BrowserContext& shell);

}  // namespace kestrelon
