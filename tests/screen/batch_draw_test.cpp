// The batch-draw scope: the display is off and batchDraw set while it lasts, so a tall fill
// inside leaves the display alone; both come back on leaving, and a program's end unwinding
// through it clears the flag without touching the display.
#include "screen/batch_draw.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/devices/video_adapter.h"
#include "screen/draw_primitives.h"
#include "tests/support/shell_test_pc.h"

namespace kestrelon {
namespace {

using shell_testing::ShellPc;

constexpr uint8_t kVideoEnable = static_cast<uint8_t>(ModeControlBit::VideoEnable);

bool DisplayEnabled(ShellPc& pc) {
    return (pc.pc.Video().ModeControl() & kVideoEnable) != 0;
}

TEST(BatchDraw, AFillInsideLeavesTheDisplayOffUntilTheScopeEnds) {
    ShellPc pc;
    Shell& shell = *pc.shell;
    {
        const BatchDraw batch(shell);
        EXPECT_EQ(shell.draw.batchDraw, kFlagSet);
        EXPECT_FALSE(DisplayEnabled(pc));
        FillRect(shell, ScreenPos{2, 10}, ScreenPos{12, 40}, 0x70);
        EXPECT_FALSE(DisplayEnabled(pc)) << "the fill switched the display on early";
        EXPECT_EQ(shell.video.videoOff, kFlagSet);
    }
    EXPECT_EQ(shell.draw.batchDraw, kFlagClear);
    EXPECT_EQ(shell.video.videoOff, kFlagClear);
    EXPECT_TRUE(DisplayEnabled(pc));
}

TEST(BatchDraw, AProgramEndUnwindingClearsTheFlagAndLeavesTheDisplayAlone) {
    ShellPc pc;
    Shell& shell = *pc.shell;
    auto leaveByEnd = [&] {
        const BatchDraw batch(shell);
        throw std::runtime_error("program ended");
    };
    EXPECT_THROW(leaveByEnd(), std::runtime_error);
    EXPECT_EQ(shell.draw.batchDraw, kFlagClear);
    EXPECT_EQ(shell.video.videoOff, kFlagSet);
    EXPECT_FALSE(DisplayEnabled(pc));
}

}  // namespace
}  // namespace kestrelon
