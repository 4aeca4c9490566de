// The display-off scope of a whole window's drawing.
#include "screen/batch_draw.h"

#include <exception>

#include "screen/screen_context.h"
#include "screen/video_state.h"

namespace kestrelon {

BatchDraw::BatchDraw(ScreenContext& shell)
    : shell_(shell), exceptionsAtOpen_(std::uncaught_exceptions()) {
    shell.draw.batchDraw = kFlagSet;
    VideoOff(shell);
}

BatchDraw::~BatchDraw() {
    shell_.draw.batchDraw = kFlagClear;
    if (std::uncaught_exceptions() == exceptionsAtOpen_) {
        VideoOn(shell_);
    }
}

}  // namespace kestrelon
