// The mark of an entry lives in its attribute byte, so it survives paging and redraws; the
// mark column of its cell shows it. The cursor bar's colour is left as it is.
#include "browser/marks.h"

#include "browser/browser_context.h"
#include "browser/dir_entry.h"
#include "screen/draw_primitives.h"
#include "screen/tones.h"

namespace kestrelon {
namespace {

void WriteMarkColumn(BrowserContext& shell, char mark) {
    const PageSlot& cell = shell.pageGrid.At(shell.list.cursorSlot);
    const ScreenPos column{cell.position.row, static_cast<uint8_t>(cell.position.column - 1)};
    WaitRetrace(shell);
    WriteCharacter(shell, CellAddress(shell, column), static_cast<uint8_t>(mark));
}

DirEntry* EntryUnderCursor(BrowserContext& shell) {
    return shell.pageGrid.EntryAt(shell.list.cursorSlot);
}

}  // namespace

void MarkEntry(BrowserContext& shell) {
    DirEntry* entry = EntryUnderCursor(shell);
    if (shell.entries.entryCount == 0 || entry == nullptr ||
        entry->Has(EntryAttribute::Directory)) {
        ShortHighTone(shell);
        return;
    }
    if (entry->Has(EntryAttribute::Mark)) {
        return;
    }
    entry->attrib = static_cast<uint8_t>(entry->attrib | kMarkFlag);
    WriteMarkColumn(shell, '+');
    ++shell.entries.markedCount;
}

void UnmarkEntry(BrowserContext& shell) {
    DirEntry* entry = EntryUnderCursor(shell);
    if (entry == nullptr || !entry->Has(EntryAttribute::Mark)) {
        return;
    }
    entry->attrib = static_cast<uint8_t>(entry->attrib & ~kMarkFlag);
    WriteMarkColumn(shell, ' ');
    if (shell.entries.markedCount > 0) {
        --shell.entries.markedCount;
    }
}

}  // namespace kestrelon
