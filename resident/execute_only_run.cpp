// The execute-only run: the main loop between saving and restoring the user's screen and
// cursor position, without hooks or a critical-error handler of its own, then DOS terminate.
#include "resident/execute_only_run.h"

#include <stdexcept>

#include "platform/services/vectors.h"
#include "resident/main_loop.h"
#include "screen/screen_exchange.h"
#include "screen/shell.h"

namespace kestrelon {
namespace {}  // namespace

void ExecuteOnlyRun(Shell& shell) {
    // The shell waits for keys and tones with the timer running, as a pop-up does.
    shell.machine.EnableInterrupts();
    const ScreenPos savedCursorPosition = ReadCursorPos(shell);
    SelectPopupVideo(shell);
    SaveUserScreen(shell);
    MainLoop(shell);
    RestoreUserScreen(shell);
    SetCursorPos(shell, savedCursorPosition);
    SetCursorVisible(shell, CursorVisibility::Shown);
    shell.machine.Interrupt(VectorNumber(Vector::Terminate));
    // DOS's terminate unwinds to the loader; reaching this line means no DOS answered it.
    throw std::logic_error("INT 20h returned");
}

}  // namespace kestrelon
