// State the shared prompts of the file commands keep between uses.
#pragma once

#include <array>
#include <cstdint>

namespace kestrelon {

// A drive prompt's answer kept from one use of its command to the next: the letter and a
// terminating zero; empty until the first answer.
using DriveChoice = std::array<char, 2>;

struct PromptState {
    uint8_t driveWasEmpty = 0;  // FFh when the last drive prompt filled in the current drive
    char lastDriveLetter = 0;   // the letter chosen at the last drive prompt, by any command
};

}  // namespace kestrelon
