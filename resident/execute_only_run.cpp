// The execute-only run: the main loop between saving and restoring the user's screen and
// cursor position, with the shell's critical-error handler and without hooks, then DOS
// terminate.
#include "resident/execute_only_run.h"

#include <stdexcept>

#include "platform/services/vectors.h"
#include "resident/critical_error_handler.h"
#include "resident/main_loop.h"
#include "resident/shell.h"
#include "screen/screen_exchange.h"

namespace kestrelon {

void ExecuteOnlyRun(Shell& shell, uint16_t codeSegment) {
    // The shell waits for keys and tones with the timer running, as a pop-up does.
    shell.machine.EnableInterrupts();
    const ScreenPos savedCursorPosition = ReadCursorPos(shell);
    SelectPopupVideo(shell);
    {
        // A drive or device that fails asks on the message line, as in a pop-up, never at
        // the cursor over the window.
        const RunCriticalHandler criticalHandler(shell, codeSegment);
        SaveUserScreen(shell);
        MainLoop(shell);
        RestoreUserScreen(shell);
    }
    SetCursorPos(shell, savedCursorPosition);
    SetCursorVisible(shell, CursorVisibility::Shown);
    shell.machine.Interrupt(VectorNumber(Vector::Terminate));
    // DOS's terminate unwinds to the loader; reaching this line means no DOS answered it.
    throw std::logic_error("INT 20h returned");
}

}  // namespace kestrelon
