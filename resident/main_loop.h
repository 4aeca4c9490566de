// The shell's main loop, shared by the pop-up run and the execute-only run.
#pragma once

namespace kestrelon {

struct Shell;

// Saves the DTA and the EXIT drive and path, shows the opening panel, reads and shows the
// current directory, hands keys to DispatchKey until Esc, then leaves DOS in the EXIT drive and
// directory with the DTA restored and the Ctrl-Break flag clear.
void MainLoop(Shell& shell);
// The window shown while the first reading runs.
void DrawOpeningPanel(Shell& shell);

}  // namespace kestrelon
