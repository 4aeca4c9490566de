// The blanking timeout: dark 5480 ticks after the last keyboard interrupt with the T switch,
// dark again 20 ticks after a program switched the display back on, light at any keyboard
// interrupt with the cursor the BIOS has on record; never without T, nor in the execute-only
// run.
#include <gtest/gtest.h>

#include "platform/devices/crtc.h"
#include "tests/resident/resident_fixture.h"

namespace kestrelon::resident_testing {
namespace {

bool Shown(ResidentPc& machine) {
    return machine.pc.Video().State().displayEnabled;
}

TEST(Blanking, DarkAfterTheTimeoutAgainAfterAModeSetAndLightAtAShiftKey) {
    for (const Adapter adapter : {Adapter::Colour, Adapter::Monochrome}) {
        ResidentPc machine(adapter);
        machine.Install("/T");
        const Crtc6845& crtc = machine.pc.Video().Crtc();
        Memory& memory = machine.pc.machine.memory;
        std::vector<uint16_t> keys;
        machine.host.Keys(KeyOf('k'));
        machine.Run(programs::Routine([&](Machine& m) {
            machine.Press({ScanNumber(KeyScan::LeftShift) | kScanBreakBit});
            machine.WaitTicks(5479);
            EXPECT_TRUE(Shown(machine));
            machine.WaitTicks(1);
            EXPECT_FALSE(Shown(machine));
            EXPECT_EQ(crtc.Get(CrtcRegister::CursorStart), 0x2B);
            EXPECT_EQ(crtc.Get(CrtcRegister::CursorEnd), 0x0C);
            const uint16_t cursorType = ReadBios16(memory, BiosField::CursorType);
            EXPECT_NE(cursorType, 0x2B0C) << "the BIOS data is left alone";

            programs::SetVideoMode(m, adapter == Adapter::Colour ? 3 : 7);
            EXPECT_TRUE(Shown(machine));
            machine.WaitTicks(19);
            EXPECT_TRUE(Shown(machine));
            machine.WaitTicks(1);
            EXPECT_FALSE(Shown(machine)) << "blanked again 20 ticks after the last blanking";

            machine.Press({ScanNumber(KeyScan::LeftShift)});
            EXPECT_TRUE(Shown(machine));
            EXPECT_EQ(crtc.Get(CrtcRegister::CursorStart),
                      ReadBios16(memory, BiosField::CursorType) >> 8);
            EXPECT_EQ(crtc.Get(CrtcRegister::CursorEnd),
                      ReadBios16(memory, BiosField::CursorType) & 0xFF);
            machine.Press({ScanNumber(KeyScan::LeftShift) | kScanBreakBit});
            machine.WaitTicks(5479);
            EXPECT_TRUE(Shown(machine)) << "the countdown started again at the key";
            machine.WaitTicks(20);
            EXPECT_FALSE(Shown(machine));
            keys.push_back(programs::ReadKey(m));
            EXPECT_TRUE(Shown(machine));
        }));
        EXPECT_EQ(keys, std::vector<uint16_t>{0x256B})
            << "the waking key still reaches the program";
    }
}

TEST(Blanking, WithoutTheTSwitchTheScreenNeverGoesDark) {
    ResidentPc machine;
    machine.Install();
    machine.WaitTicks(20000);
    EXPECT_TRUE(Shown(machine));
}

TEST(Blanking, TheExecuteOnlyRunNeverBlanksEvenWithT) {
    ResidentPc machine;
    bool shownAfterTimeout = false;
    machine.host.Do([&] {
        machine.WaitTicks(20000);
        shownAfterTimeout = Shown(machine);
    });
    machine.host.Keys(kEscKey);
    EXPECT_EQ(machine.Start("XT").kind, ExitKind::Normal);
    EXPECT_TRUE(shownAfterTimeout);
}

}  // namespace
}  // namespace kestrelon::resident_testing
