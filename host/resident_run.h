// The resident mode on Linux: the program installs on the modelled PC (sign-on screen, keep
// resident), then runs the user's shell in a pseudo-terminal as the interrupted program, with
// the resident host (resident_host.h) joining them to the terminal. The pop-up covers the
// child's screen (screen_cover.h) and gives it back on the way out.
#pragma once

#include <sys/resource.h>
#include <termios.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/long_name.h"
#include "host/bell.h"
#include "host/cell_style.h"
#include "host/key_decoder.h"
#include "host/popup_key.h"
#include "host/terminal_output.h"
#include "platform/pc/pc.h"

namespace kestrelon {

struct ResidentOptions {
    std::string commandTail;                // the switches, as DOS hands them to the program
    std::vector<std::string> childCommand;  // the words after "--"; none for $SHELL
    ColourSupport colours = ColourSupport::Ansi16;
    LongNames longNames = LongNames::Shown;
    std::optional<termios> userSettings;         // the terminal as the user had it, for the child
    std::optional<rlimit> childDescriptorLimit;  // the limit of open descriptors, for the child
    Bell* bell = nullptr;
    PopupKey popupKey;
    int inputFd = 0;
    int outputFd = 1;
};

// Whether the switches of the tail ask for the execute-only run (X) instead of installing.
bool ExecuteOnlyRequested(std::string_view commandTail);

struct ResidentOutcome {
    int status = 0;
    std::optional<std::string> message;  // to report once the terminal is back
};

// Installs on `pc` and runs until the child ends, with the child's exit status. A copy started
// on the terminal that an installed copy owns refuses with the beep and ends with 0 at once.
// The terminal session is the caller's, on the current screen.
ResidentOutcome RunResident(const ResidentOptions& options, Pc& pc, TerminalOutput& output,
                            KeyDecoder decoder);

}  // namespace kestrelon
