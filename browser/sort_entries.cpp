// The stable exchange sort of the display order. Only the pointers of entryOrder move; passes
// over the whole range repeat until one makes no exchange, so equal keys keep directory order.
#include <cstring>

#include "browser/browser_context.h"
#include "browser/sort_settings.h"

namespace kestrelon {
namespace {

const uint8_t* BytesOf(const DirEntry* entry) {
    return reinterpret_cast<const uint8_t*>(entry);
}

uint16_t WordAt(const DirEntry* entry, uint16_t offset) {
    const uint8_t* bytes = BytesOf(entry) + offset;
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// Negative, zero or positive as left's key is below, equal to or above right's (unsigned).
int CompareKeys(const SortSettings& sort, const DirEntry* left, const DirEntry* right) {
    if (sort.sortCompare == SortCompare::Text) {
        int order = std::memcmp(BytesOf(left) + sort.sortKeyOffset,
                                BytesOf(right) + sort.sortKeyOffset, sort.sortKeyLength);
        return (order > 0) - (order < 0);
    }
    for (uint16_t offset : {sort.sortKeyOffset, static_cast<uint16_t>(sort.sortKeyOffset - 2)}) {
        uint16_t a = WordAt(left, offset);
        uint16_t b = WordAt(right, offset);
        if (a != b) {
            return a < b ? -1 : 1;
        }
    }
    return 0;
}

}  // namespace

void SortEntries(BrowserContext& shell) {
    const SortSettings& sort = shell.sort;
    if (sort.sortEnabled != kFlagSet) {
        return;
    }
    EntryTable& table = shell.entries;
    // The swap test is chosen once; equal keys are never exchanged.
    const int swapSign = sort.sortDescending != 0 ? -1 : 1;
    // Pairs (i, i+1) up to the last entry: the null element after it is never compared.
    const size_t last = table.entryCount;
    bool exchanged = last > 1;
    while (exchanged) {
        exchanged = false;
        for (size_t i = 0; i + 1 < last; ++i) {
            DirEntry*& left = table.entryOrder[i];
            DirEntry*& right = table.entryOrder[i + 1];
            if (CompareKeys(sort, left, right) * swapSign > 0) {
                std::swap(left, right);
                exchanged = true;
            }
        }
    }
}

}  // namespace kestrelon
