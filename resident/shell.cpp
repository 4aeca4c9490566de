// The shell's resident state at load, and the directory list as the page under the windows.
#include "resident/shell.h"

#include "browser/list_window.h"
#include "screen/window_scope.h"

namespace kestrelon {

Shell::Shell(Machine& machineIn, uint16_t dataSegmentIn)
    : ScreenContext(machineIn, dataSegmentIn),
      copyBufferSegment(static_cast<uint16_t>(dataSegmentIn + shell_data::kParagraphs)) {
    search.searchDTA = Data(shell_data::kSearchDta);
    entries.entryOrder[0] = &entries.entryTable[0];
    entries.lastOrderSlot = &entries.entryOrder[0];
    backdrop = this;
}

uint16_t Shell::CursorSlot() const {
    return list.cursorSlot;
}

void Shell::Redraw(ListRedraw redraw, uint16_t cursorSlot) {
    switch (redraw) {
        case ListRedraw::KeepCursor:
            RedrawPage(*this);
            SetCursorSlot(*this, cursorSlot);
            ShowCursorBar(*this);
            break;
        case ListRedraw::FirstEntry:
            RedrawPage(*this);
            ShowCursorBar(*this);
            break;
        case ListRedraw::None:
            break;
    }
}

}  // namespace kestrelon
