// PopupRun in its fixed order: cursor, video state, critical-error handler, screen, the main
// loop, then the same undone.
#include "resident/popup_run.h"

#include "platform/bios/bios_data_area.h"
#include "resident/critical_error_handler.h"
#include "resident/resident_state.h"
#include "resident/shell.h"
#include "screen/screen_exchange.h"
#include "screen/video_state.h"

namespace kestrelon {

void PopupRun(Resident& resident) {
    Shell& shell = resident.shell;
    const ScreenPos savedCursorPosition = ReadCursorPos(shell);
    const uint16_t savedCursorShape = ReadBios16(shell.machine.memory, BiosField::CursorType);
    SelectPopupVideo(shell);
    InstallCriticalHandler(resident);
    SaveUserScreen(shell);
    if (resident.popupBody) {
        resident.popupBody(shell);
    }
    RestoreUserScreen(shell);
    RemoveCriticalHandler(resident);
    SetCursorType(shell, savedCursorShape);
    SetCursorPos(shell, savedCursorPosition);
}

}  // namespace kestrelon
