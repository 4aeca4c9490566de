// The cursor and page keys: a table tested by scan code first, then by character. Moves stay
// on the page and wrap without a tone; paging past either end sounds the standard tone.
#include "browser/browse_keys.h"

#include <array>

#include "browser/browser_context.h"
#include "browser/list_window.h"
#include "browser/page_grid.h"
#include "screen/status_notes.h"
#include "screen/tones.h"

namespace kestrelon {
namespace {

void Move(BrowserContext& shell, uint16_t (*step)(const PageGrid&, uint16_t)) {
    SetCursorSlot(shell, step(shell.pageGrid, shell.list.cursorSlot));
}

void Up(BrowserContext& shell) {
    Move(shell, PreviousInColumnOrder);
}
void Down(BrowserContext& shell) {
    Move(shell, NextInColumnOrder);
}
void Left(BrowserContext& shell) {
    Move(shell, PreviousInRowOrder);
}
void Right(BrowserContext& shell) {
    Move(shell, NextInRowOrder);
}

void Home(BrowserContext& shell) {
    if (shell.pageGrid.HasEntries()) {
        SetCursorSlot(shell, PageGrid::CellSlot(0, 0));
    }
}

void End(BrowserContext& shell) {
    if (shell.pageGrid.HasEntries()) {
        SetCursorSlot(shell, PreviousInColumnOrder(shell.pageGrid, PageGrid::CellSlot(0, 0)));
    }
}

void PageDown(BrowserContext& shell) {
    const uint16_t kept = shell.list.cursorSlot;
    if (shell.pageGrid.onLastPage == kOnLastPage) {
        StandardTone(shell);
        return;
    }
    ++shell.list.pageIndex;
    RedrawPage(shell);
    SetCursorSlot(shell, kept);
    if (shell.list.currentEntry == nullptr) {
        Left(shell);
    }
}

void PageUp(BrowserContext& shell) {
    const uint16_t kept = shell.list.cursorSlot;
    if (shell.list.pageIndex == 0) {
        StandardTone(shell);
        return;
    }
    --shell.list.pageIndex;
    RedrawPage(shell);
    SetCursorSlot(shell, kept);
}

enum class KeyHalf : uint8_t { Scan, Ascii };

struct BrowseKey {
    KeyHalf half;
    uint8_t value;
    void (*action)(BrowserContext&);
};

constexpr BrowseKey ScanKey(KeyScan scan, void (*action)(BrowserContext&)) {
    return BrowseKey{KeyHalf::Scan, static_cast<uint8_t>(scan), action};
}
constexpr BrowseKey AsciiKey(KeyAscii ascii, void (*action)(BrowserContext&)) {
    return BrowseKey{KeyHalf::Ascii, static_cast<uint8_t>(ascii), action};
}

// Scan-code tests come first: keypad keys with NumLock on carry a digit and still move.
constexpr std::array<BrowseKey, 12> kBrowseKeys = {{
    ScanKey(KeyScan::Up, Up),
    ScanKey(KeyScan::Down, Down),
    ScanKey(KeyScan::Left, Left),
    ScanKey(KeyScan::Right, Right),
    ScanKey(KeyScan::PgUp, PageUp),
    ScanKey(KeyScan::PgDn, PageDown),
    ScanKey(KeyScan::Home, Home),
    ScanKey(KeyScan::End, End),
    AsciiKey(KeyAscii::CtrlK, Up),
    AsciiKey(KeyAscii::CtrlJ, Down),
    AsciiKey(KeyAscii::CtrlH, Left),
    AsciiKey(KeyAscii::CtrlL, Right),
}};

const BrowseKey* FindBrowseKey(Key key) {
    for (KeyHalf half : {KeyHalf::Scan, KeyHalf::Ascii}) {
        const uint8_t value = half == KeyHalf::Scan ? key.Scan() : key.Ascii();
        for (const BrowseKey& entry : kBrowseKeys) {
            if (entry.half == half && entry.value == value) {
                return &entry;
            }
        }
    }
    return nullptr;
}

}  // namespace

Key BrowseKeys(BrowserContext& shell) {
    for (;;) {
        const Key key = GetKey(shell);
        EndCutNotice(shell);
        HideCursorBar(shell);
        const BrowseKey* entry = FindBrowseKey(key);
        if (entry != nullptr) {
            entry->action(shell);
        }
        ShowCursorBar(shell);
        if (entry == nullptr) {
            return key;
        }
    }
}

}  // namespace kestrelon
