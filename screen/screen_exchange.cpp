// Saving the interrupted program's screen at pop-up and putting it back at pop-down. Only the
// first 4000 bytes of video memory are ever written by the shell, and a forced mode switch
// never clears memory, so a graphics picture survives whole.
#include "screen/screen_exchange.h"

#include "platform/services/pc_hardware.h"
#include "screen/crt_params.h"
#include "screen/screen_context.h"

namespace kestrelon {

void EnsureTextMode(ScreenContext& shell) {
    if (CheckTextMode(shell) == TextMode::Other) {
        ProgramCrtMode(shell, ModeNumber(ShellVideoMode::Text80Colour));
    }
}

void SelectPopupVideo(ScreenContext& shell) {
    VideoState& video = shell.video;
    video.monoMode = kFlagSet;
    if (video.compositeBW == kFlagSet) {
        video.cursorShape = kColourCursorShape;
        video.videoSegment = kColourVideoSegment;
        return;
    }
    if (shell.machine.memory.Read8(BiosAddress(BiosField::VideoMode)) ==
        ModeNumber(ShellVideoMode::Monochrome)) {
        return;
    }
    video.monoMode = kFlagClear;
    video.cursorShape = kColourCursorShape;
    video.videoSegment = kColourVideoSegment;
}

void SaveUserScreen(ScreenContext& shell) {
    VideoOff(shell);
    shell.machine.memory.ReadBlock(FarPtr{shell.video.videoSegment, 0}, shell.exchange.savedScreen);
    if (CheckTextMode(shell) == TextMode::Other) {
        ProgramCrtMode(shell, ModeNumber(ShellVideoMode::Text80Colour));
        ClearScreen(shell);
        shell.exchange.modeForced = kFlagSet;
    }
    VideoOn(shell);
}

void RestoreUserScreen(ScreenContext& shell) {
    VideoOff(shell);
    shell.machine.memory.WriteBlock(FarPtr{shell.video.videoSegment, 0},
                                    shell.exchange.savedScreen);
    if (shell.exchange.modeForced == kFlagSet) {
        ProgramCrtMode(shell, shell.exchange.savedVideoMode);
        shell.exchange.modeForced = kFlagClear;
    }
    VideoOn(shell);
}

}  // namespace kestrelon
