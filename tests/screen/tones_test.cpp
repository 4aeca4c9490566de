#include "screen/tones.h"

#include <gtest/gtest.h>

#include "tests/support/shell_test_pc.h"

namespace kestrelon {
namespace {

using shell_testing::ShellPc;

TEST(Tones, ThreeTonesKeepTheirPitchesAndTwoToOneToSixteen) {
    ShellPc pc;
    Shell& shell = *pc.shell;
    uint8_t before = pc.pc.machine.In(kSystemControlPort);
    StandardTone(shell);
    ShortHighTone(shell);
    LongTone(shell);
    const std::vector<ToneRecord>& tones = pc.pc.Sound().Tones();
    ASSERT_EQ(tones.size(), 3u);
    struct Expected {
        uint32_t divisor;
        uint32_t lengthMs;
    };
    const Expected expected[] = {{0x400, 60}, {0x200, 30}, {0x400, 480}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tones[i].divisor, expected[i].divisor) << i;
        EXPECT_EQ(tones[i].frequencyHz, (1'193'182 + expected[i].divisor / 2) / expected[i].divisor)
            << i;
        EXPECT_NEAR(tones[i].lengthMs, expected[i].lengthMs, 1) << i;
    }
    EXPECT_EQ(shell.tones.toneRepeat, 0) << "cleared by the tone that used it";
    EXPECT_EQ(pc.pc.machine.In(kSystemControlPort), before) << "speaker bits put back";
    EXPECT_FALSE(pc.pc.Sound().Sounding());
}

}  // namespace
}  // namespace kestrelon
