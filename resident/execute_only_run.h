// The shell run once from the command line (the X switch), ending the program.
#pragma once

#include <cstdint>

namespace kestrelon {

struct Shell;

// Saves the cursor position and the user's screen, runs the main loop with the shell's
// critical-error handler at its entry in codeSegment (the program's, PSP + 10h), puts all three
// back, shows the adapter's standard cursor and ends the program through INT 20h. Never
// returns.
[[noreturn]] void ExecuteOnlyRun(Shell& shell, uint16_t codeSegment);

}  // namespace kestrelon
