// A window's hold on the colour scheme: it saves attrNormal, attrWindow, attrHighlight,
// attrTitle and windowRect, puts the window's colours in their place (on the colour set only,
// unless the window asks otherwise: the monochrome scheme stays as it is), and on every way out
// restores them and redraws the directory list as the window asks. When the scope is left by a
// program's end unwinding, it restores the state but draws nothing.
#pragma once

#include <cstdint>
#include <optional>

#include "screen/screen_types.h"

namespace kestrelon {

struct ScreenContext;

struct WindowColours {
    uint8_t attrWindow;
    uint8_t attrNormal;
    uint8_t attrHighlight;
    std::optional<uint8_t> attrTitle;  // the frame titles' attribute, when the window has one
};

// Whether the window's colours replace the monochrome scheme too.
enum class OnMonochrome : uint8_t {
    KeepScheme,  // the monochrome scheme stays (most windows)
    UseColours,  // the window looks the same on either adapter
};

// What the list shows once the window is gone.
enum class ListRedraw : uint8_t {
    KeepCursor,  // the page again, the cursor bar on the entry it was on
    FirstEntry,  // the page again, the cursor bar where the redraw puts it (the first cell)
    None,        // nothing: the caller draws the screen itself (e.g. a directory re-read)
};

class WindowScope {
  public:
    // colours: std::nullopt for a window that keeps the scheme (the help screen).
    WindowScope(ScreenContext& shell, std::optional<WindowColours> colours, ListRedraw redraw,
                OnMonochrome onMonochrome = OnMonochrome::KeepScheme);
    WindowScope(const WindowScope&) = delete;
    WindowScope& operator=(const WindowScope&) = delete;
    ~WindowScope();

    // Restores the scheme and windowRect, then redraws as the constructor said or as given here.
    // Later calls, and the destructor after one, do nothing.
    void Close();
    void Close(ListRedraw redraw);

    // Row 24 as the list shows it, in the colours the window replaced, while the window stays
    // open: for a window that wrote its own text there.
    void ShowListStatusLine();

  private:
    struct Saved {
        uint8_t attrNormal;
        uint8_t attrWindow;
        uint8_t attrHighlight;
        uint8_t attrTitle;
        ScreenRect windowRect;
    };
    void Restore();

    ScreenContext& shell_;
    Saved saved_;
    ListRedraw redraw_;
    uint16_t cursorSlot_;
    int exceptionsAtOpen_;
    bool open_ = true;
};

}  // namespace kestrelon
