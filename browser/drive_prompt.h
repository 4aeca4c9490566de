// The drive prompt inside a command's window, which the file commands, Purge and Find share.
#pragma once

#include <cstdint>

#include "browser/prompt_state.h"

namespace kestrelon {

struct BrowserContext;

enum class DriveAnswerKind : uint8_t { Cancelled, Changed, Same };

struct DriveAnswer {
    DriveAnswerKind kind = DriveAnswerKind::Cancelled;
    char letter = 0;  // the drive now current, when not cancelled
};

// "Drive?" in the window of windowRect with the previous choice (or the current drive) in a
// one-letter field. The chosen drive becomes DOS's current drive and lastDriveLetter; only a
// letter that DOS makes current is taken, anything else sounds the tone and is asked again.
// Changed when the letter differs from the one offered or none was kept.
DriveAnswer AskDrive(BrowserContext& shell, DriveChoice& choice);

}  // namespace kestrelon
