// The browser layer's state at load, and the directory list as the page under the windows.
#include "browser/browser_context.h"

#include "browser/list_window.h"
#include "platform/services/shell_data.h"
#include "screen/window_scope.h"

namespace kestrelon {

BrowserContext::BrowserContext(Machine& machineIn, uint16_t dataSegmentIn)
    : ScreenContext(machineIn, dataSegmentIn) {
    search.searchDTA = Data(shell_data::kSearchDta);
    entries.entryOrder[0] = &entries.entryTable[0];
    entries.lastOrderSlot = &entries.entryOrder[0];
    backdrop = this;
}

uint16_t BrowserContext::CursorSlot() const {
    return list.cursorSlot;
}

void BrowserContext::Redraw(ListRedraw redraw, uint16_t cursorSlot) {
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
