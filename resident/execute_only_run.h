// The shell run once from the command line (the X switch), ending the program.
#pragma once

namespace kestrelon {

struct Shell;

// Saves the cursor position and the user's screen, runs the main loop, puts both back, shows
// the adapter's standard cursor and ends the program through INT 20h. Never returns.
[[noreturn]] void ExecuteOnlyRun(Shell& shell);

}  // namespace kestrelon
