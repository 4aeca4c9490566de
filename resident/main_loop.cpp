// The main loop: the DOS context saved, the opening panel, the first reading, the key loop and
// the way back to the EXIT drive and directory.
#include "resident/main_loop.h"

#include <algorithm>
#include <string>

#include "browser/browse_keys.h"
#include "browser/directory_reading.h"
#include "browser/list_window.h"
#include "browser/paths.h"
#include "data/shell_texts.h"
#include "platform/bios/bios_data_area.h"
#include "platform/services/dos_calls.h"
#include "resident/dispatch_key.h"
#include "resident/shell.h"
#include "screen/draw_primitives.h"
#include "screen/window_scope.h"
#include "screen/windows.h"

namespace kestrelon {
namespace {

constexpr ScreenRect kPanelRect{{3, 28}, {15, 51}};
constexpr uint8_t kPanelDividerTop = 9;  // the divider goes two rows below it, on row 11
constexpr ScreenPos kPanelTextPos{7, 30};
constexpr uint8_t kPanelAttr = 0x1F;  // bright white on blue: the panel and its title
constexpr WindowColours kPanelColours{kPanelAttr, kPanelAttr, kPanelAttr, kPanelAttr};
constexpr std::string_view kPanelText = "Reading directory...";

void StoreExitPath(Shell& shell, const std::string& path) {
    auto& exitPath = shell.run.exitPath;
    exitPath.fill('\0');
    std::copy_n(path.begin(), std::min(path.size(), exitPath.size() - 1), exitPath.begin());
}

}  // namespace

void DrawOpeningPanel(Shell& shell) {
    // The panel stays on the screen under the first reading; the list's page covers it.
    const WindowScope panel(shell, kPanelColours, ListRedraw::None);
    const WindowDraw drawing(shell, kPanelRect, shell.video.attrWindow, kProductName);
    shell.draw.windowRect.topLeft.row = kPanelDividerTop;
    DrawFrameDivider(shell);
    PutString(shell, kPanelTextPos, kPanelText);
}

void MainLoop(Shell& shell) {
    shell.run.savedDta = DosGetDta(shell.services);
    DrawOpeningPanel(shell);
    StoreExitPath(shell, GetCurrentPath(shell));
    shell.run.exitDrive = DosCurrentDrive(shell.services);
    SetCursorVisible(shell, CursorVisibility::Hidden);

    BuildSearchSpec(shell);
    StartSearch(shell);
    LoadEntries(shell);
    RedrawPage(shell);
    ShowCursorBar(shell);

    for (;;) {
        const Key key = BrowseKeys(shell);
        if (HasScan(key, KeyScan::Esc)) {
            break;
        }
        DispatchKey(shell, key);
    }

    DosSelectDisk(shell.services, shell.run.exitDrive);
    // A directory that is gone leaves DOS where the shell left it, as on the PC.
    ChangePath(shell, std::string_view(shell.run.exitPath.data()));
    DosSetDta(shell.services, shell.run.savedDta);
    Memory& memory = shell.machine.memory;
    const FarPtr breakFlag = BiosAddress(BiosField::BreakFlag);
    memory.Write8(breakFlag, static_cast<uint8_t>(memory.Read8(breakFlag) & ~kBreakBit));
}

}  // namespace kestrelon
