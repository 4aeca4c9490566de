// The exchange of the interrupted program's screen with the shell's at pop-up and pop-down,
// and the choice of adapter and attribute set for a pop-up.
#pragma once

#include <cstdint>

#include "screen/screen_types.h"
#include "screen/video_state.h"

namespace kestrelon {

struct ScreenContext;

struct ScreenExchange {
    // Holds the sign-on image at load; from the first pop-up on, the interrupted program's
    // first 4000 bytes of video memory.
    TextScreen savedScreen{};
    uint8_t savedVideoMode = 0;
    uint8_t modeForced = kFlagClear;  // FFh while the shell has forced 80x25 text
};

// At installation, once videoSegment is chosen: mode 3 unless the adapter is in a text mode.
void EnsureTextMode(ScreenContext& shell);
// Sets monoMode, videoSegment and cursorShape for this pop-up.
void SelectPopupVideo(ScreenContext& shell);
void SaveUserScreen(ScreenContext& shell);
void RestoreUserScreen(ScreenContext& shell);

}  // namespace kestrelon
