// The resident mode on Linux: the program installs on the modelled PC (sign-on screen, keep
// resident), then runs the user's shell in a pseudo-terminal as the interrupted program. The
// child's output goes straight to the terminal and into a shadow of its screen; the terminal's
// bytes go to the child unchanged while every key also reaches the modelled keyboard; a bridge
// program on the PC stands for the child, calls the keyboard service while the child waits
// for keys, and reports its foreground programs' starts and ends to DOS. The pop-up draws over
// the child's screen, and the shadow paints it back on the way out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/host_settings.h"

namespace kestrelon {

struct ResidentOptions {
    std::string commandTail;                // the switches, as DOS hands them to the program
    std::vector<std::string> childCommand;  // the words after "--"; none for $SHELL
    HostSettings settings;
    int inputFd = 0;
    int outputFd = 1;
};

// Whether the switches of the tail ask for the execute-only run (X) instead of installing.
bool ExecuteOnlyRequested(std::string_view commandTail);

// Runs until the child ends and returns the child's exit status; a copy started on the
// terminal that an installed copy owns refuses with the beep and returns 0 at once. Returns
// kNoTerminalExitStatus when the terminal cannot be used.
int RunResident(const ResidentOptions& options);

}  // namespace kestrelon
