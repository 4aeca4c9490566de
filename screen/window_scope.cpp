// Saving, setting and restoring a window's colour scheme and rectangle.
#include "screen/window_scope.h"

#include <exception>

#include "screen/screen_context.h"
#include "screen/windows.h"

namespace kestrelon {

WindowScope::WindowScope(ScreenContext& shell, std::optional<WindowColours> colours,
                         ListRedraw redraw, OnMonochrome onMonochrome)
    : shell_(shell),
      saved_{shell.video.attrNormal, shell.video.attrWindow, shell.video.attrHighlight,
             shell.draw.attrTitle, shell.draw.windowRect},
      redraw_(redraw),
      cursorSlot_(shell.backdrop != nullptr ? shell.backdrop->CursorSlot() : 0),
      exceptionsAtOpen_(std::uncaught_exceptions()) {
    VideoState& video = shell.video;
    if (colours && (!video.IsMono() || onMonochrome == OnMonochrome::UseColours)) {
        video.attrWindow = colours->attrWindow;
        video.attrNormal = colours->attrNormal;
        video.attrHighlight = colours->attrHighlight;
        if (colours->attrTitle) {
            shell.draw.attrTitle = *colours->attrTitle;
        }
        video.attrCurrent = video.attrWindow;
    }
}

WindowScope::~WindowScope() {
    if (!open_) {
        return;
    }
    if (std::uncaught_exceptions() > exceptionsAtOpen_) {
        Restore();  // the program is ending: no drawing while it unwinds
        open_ = false;
        return;
    }
    Close();
}

void WindowScope::Close() {
    Close(redraw_);
}

void WindowScope::Close(ListRedraw redraw) {
    if (!open_) {
        return;
    }
    open_ = false;
    Restore();
    if (shell_.backdrop != nullptr) {
        shell_.backdrop->Redraw(redraw, cursorSlot_);
    }
}

void WindowScope::ShowListStatusLine() {
    VideoState& video = shell_.video;
    const uint8_t windowAttr = video.attrWindow;
    video.attrWindow = saved_.attrWindow;
    ShowStatusLine(shell_);
    video.attrWindow = windowAttr;
}

void WindowScope::Restore() {
    shell_.video.attrNormal = saved_.attrNormal;
    shell_.video.attrWindow = saved_.attrWindow;
    shell_.video.attrHighlight = saved_.attrHighlight;
    shell_.draw.attrTitle = saved_.attrTitle;
    shell_.draw.windowRect = saved_.windowRect;
}

}  // namespace kestrelon
