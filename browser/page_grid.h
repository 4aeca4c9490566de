// The page grid of the list window: 5 columns of 17 cells, kept column after column, framed by
// link slots so that a step off the end of a column, a row or the page continues where the
// cursor should go. A step down is the next slot, up the previous one, right 19 slots on and
// left 19 slots back.
#pragma once

#include <array>
#include <cstdint>

#include "browser/dir_entry.h"
#include "screen/screen_types.h"

namespace kestrelon {

inline constexpr int kGridColumns = 5;
inline constexpr int kGridRows = 17;
inline constexpr int kPageEntries = kGridColumns * kGridRows;  // 85
// Per column: a link before the first cell, 17 cells, a link after the last.
inline constexpr int kSlotsPerColumn = kGridRows + 2;  // 19
// A block of left links before column 0 and one of right links after column 4.
inline constexpr int kGridSlots = (kGridColumns + 2) * kSlotsPerColumn;

enum class SlotKind : uint8_t {
    Cell,    // a cell of the page: an entry (or none) and its screen position
    Link,    // a step continues at linkTarget
    Unused,  // corners of the link blocks, never reached
};

struct PageSlot {
    SlotKind kind = SlotKind::Unused;
    DirEntry* entry = nullptr;  // null for an empty cell
    ScreenPos position{};       // first character of the name
    uint16_t linkTarget = 0;    // the slot a link continues at
};

struct PageGrid {
    PageGrid();

    std::array<PageSlot, kGridSlots> slots;
    uint16_t onLastPage = 0;  // FFFFh when the page shown is the last one

    // Empties the 85 cells; the links stay.
    void ClearCells();
    const PageSlot& At(uint16_t slot) const { return slots[slot]; }
    DirEntry* EntryAt(uint16_t slot) const { return slots[slot].entry; }
    bool HasEntries() const { return EntryAt(CellSlot(0, 0)) != nullptr; }

    static constexpr uint16_t CellSlot(int column, int row) {
        return static_cast<uint16_t>((column + 1) * kSlotsPerColumn + 1 + row);
    }
    // Screen position of a cell: rows 4 to 20, name columns 4, 19, 34, 49, 64.
    static constexpr ScreenPos CellPosition(int column, int row) {
        return ScreenPos{static_cast<uint8_t>(4 + row), static_cast<uint8_t>(4 + 15 * column)};
    }
};

inline constexpr uint16_t kOnLastPage = 0xFFFF;

// Cursor steps; each stays on the page and wraps. On a page without entries each returns the
// slot it started from, so no search runs over an empty grid.
uint16_t NextInColumnOrder(const PageGrid& grid, uint16_t from);
uint16_t PreviousInColumnOrder(const PageGrid& grid, uint16_t from);
uint16_t NextInRowOrder(const PageGrid& grid, uint16_t from);
uint16_t PreviousInRowOrder(const PageGrid& grid, uint16_t from);

}  // namespace kestrelon
