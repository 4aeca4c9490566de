// The links of the page grid and the four cursor steps over it.
#include "browser/page_grid.h"

namespace kestrelon {
namespace {

constexpr int kLastColumn = kGridColumns - 1;
constexpr int kLastRow = kGridRows - 1;

uint16_t SlotBefore(int column) {
    return static_cast<uint16_t>(PageGrid::CellSlot(column, 0) - 1);
}
uint16_t SlotAfter(int column) {
    return static_cast<uint16_t>(PageGrid::CellSlot(column, kLastRow) + 1);
}

uint16_t Follow(const PageGrid& grid, uint16_t slot) {
    const PageSlot& reached = grid.At(slot);
    return reached.kind == SlotKind::Link ? reached.linkTarget : slot;
}

bool IsEmpty(const PageGrid& grid, uint16_t slot) {
    return grid.EntryAt(slot) == nullptr;
}

uint16_t Step(uint16_t slot, int delta) {
    return static_cast<uint16_t>(slot + delta);
}

}  // namespace

PageGrid::PageGrid() {
    auto link = [this](uint16_t slot, uint16_t target) {
        slots[slot].kind = SlotKind::Link;
        slots[slot].linkTarget = target;
    };
    for (int column = 0; column < kGridColumns; ++column) {
        for (int row = 0; row < kGridRows; ++row) {
            PageSlot& cell = slots[CellSlot(column, row)];
            cell.kind = SlotKind::Cell;
        }
        link(SlotAfter(column), column < kLastColumn ? CellSlot(column + 1, 0) : CellSlot(0, 0));
        link(SlotBefore(column),
             column > 0 ? CellSlot(column - 1, kLastRow) : CellSlot(kLastColumn, kLastRow));
    }
    for (int row = 0; row < kGridRows; ++row) {
        // One column left of column 0 and one right of column 4.
        link(Step(CellSlot(0, row), -kSlotsPerColumn),
             row > 0 ? CellSlot(kLastColumn, row - 1) : CellSlot(kLastColumn, kLastRow));
        link(Step(CellSlot(kLastColumn, row), kSlotsPerColumn),
             row < kLastRow ? CellSlot(0, row + 1) : CellSlot(0, 0));
    }
}

void PageGrid::ClearCells() {
    for (int column = 0; column < kGridColumns; ++column) {
        for (int row = 0; row < kGridRows; ++row) {
            PageSlot& cell = slots[CellSlot(column, row)];
            cell.entry = nullptr;
            cell.position = ScreenPos{};
        }
    }
}

uint16_t NextInColumnOrder(const PageGrid& grid, uint16_t from) {
    if (!grid.HasEntries()) {
        return from;
    }
    uint16_t slot = from;
    do {
        slot = Follow(grid, Step(slot, 1));
    } while (IsEmpty(grid, slot));
    return slot;
}

uint16_t PreviousInColumnOrder(const PageGrid& grid, uint16_t from) {
    if (!grid.HasEntries()) {
        return from;
    }
    uint16_t slot = from;
    do {
        slot = Follow(grid, Step(slot, -1));
    } while (IsEmpty(grid, slot));
    return slot;
}

uint16_t NextInRowOrder(const PageGrid& grid, uint16_t from) {
    if (!grid.HasEntries()) {
        return from;
    }
    uint16_t slot = Follow(grid, Step(from, kSlotsPerColumn));
    return IsEmpty(grid, slot) ? PageGrid::CellSlot(0, 0) : slot;
}

uint16_t PreviousInRowOrder(const PageGrid& grid, uint16_t from) {
    if (!grid.HasEntries()) {
        return from;
    }
    uint16_t slot = from;
    do {
        slot = Follow(grid, Step(slot, -kSlotsPerColumn));
    } while (IsEmpty(grid, slot));
    return slot;
}

}  // namespace kestrelon
