#include "screen/tones.h"

#include <gtest/gtest.h>

#include "tests/support/shell_test_pc.h"

namespace kestrelon {
namespace {

using shell_testing::ShellPc;

// The timer runs at 1,193,182 Hz: divisor 0400h gives about 1165 Hz, 0200h about 2330 Hz. The
// lengths are those of a 4.77 MHz PC's wait loops, 2 : 1 : 16.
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
        const char* tone;
        uint32_t divisor;
        uint32_t frequencyHz;
        uint32_t lengthMs;
    };
    const Expected expected[] = {
        {"standard", 0x400, 1165, 60},
        {"short high", 0x200, 2330, 30},
        {"long", 0x400, 1165, 480},
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tones[i].divisor, expected[i].divisor) << expected[i].tone;
        EXPECT_EQ(tones[i].frequencyHz, expected[i].frequencyHz) << expected[i].tone;
        EXPECT_EQ(tones[i].lengthMs, expected[i].lengthMs) << expected[i].tone;
    }
    EXPECT_EQ(shell.tones.toneRepeat, 0) << "cleared by the tone that used it";
    EXPECT_EQ(pc.pc.machine.In(kSystemControlPort), before) << "speaker bits put back";
    EXPECT_FALSE(pc.pc.Sound().Sounding());
}

}  // namespace
}  // namespace kestrelon
