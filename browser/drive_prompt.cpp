// The drive prompt inside a command's window.
#include "browser/drive_prompt.h"

#include "browser/browser_context.h"
#include "platform/services/dos_calls.h"
#include "screen/draw_primitives.h"
#include "screen/line_editor.h"
#include "screen/text_routines.h"
#include "screen/tones.h"

namespace kestrelon {
namespace {

constexpr uint8_t kDriveLabelOffset = 2;
constexpr uint8_t kDriveFieldOffset = 9;

char CurrentDriveLetter(BrowserContext& shell) {
    return static_cast<char>('A' + DosCurrentDrive(shell.services));
}

// Makes the lettered drive current; false for a character that is not a drive letter or a
// drive DOS does not have.
bool SelectDriveLetter(BrowserContext& shell, char letter) {
    if (letter < 'A' || letter > 'Z') {
        return false;
    }
    auto drive = static_cast<uint8_t>(letter - 'A');
    DosSelectDisk(shell.services, drive);
    return DosCurrentDrive(shell.services) == drive;
}

}  // namespace

DriveAnswer AskDrive(BrowserContext& shell, DriveChoice& choice) {
    PromptState& prompts = shell.prompts;
    prompts.driveWasEmpty = kFlagClear;
    const ScreenPos corner = shell.draw.windowRect.topLeft;
    const auto row = static_cast<uint8_t>(corner.row + 1);
    shell.video.attrCurrent = shell.video.attrWindow;
    PutString(shell, ScreenPos{row, static_cast<uint8_t>(corner.column + kDriveLabelOffset)},
              "Drive?");

    choice[0] = UpperCased(choice[0]);
    choice[1] = '\0';
    if (choice[0] == '\0') {
        choice[0] = CurrentDriveLetter(shell);
        prompts.driveWasEmpty = kFlagSet;
    }
    const char previous = choice[0];
    const ScreenPos field{row, static_cast<uint8_t>(corner.column + kDriveFieldOffset)};
    for (;;) {
        shell.video.attrCurrent = shell.video.attrWindow;
        FieldResult result = EditFieldFromStart(shell, choice, field, 1, 1);
        if (HasScan(result.key, KeyScan::Esc)) {
            return DriveAnswer{};
        }
        if (result.length == 0) {
            choice[0] = CurrentDriveLetter(shell);
        }
        choice[0] = UpperCased(choice[0]);
        if (SelectDriveLetter(shell, choice[0])) {
            break;
        }
        StandardTone(shell);
        choice[0] = previous;
    }
    prompts.lastDriveLetter = choice[0];
    bool changed = choice[0] != previous || prompts.driveWasEmpty == kFlagSet;
    return DriveAnswer{changed ? DriveAnswerKind::Changed : DriveAnswerKind::Same, choice[0]};
}

}  // namespace kestrelon
