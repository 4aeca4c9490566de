// Date and time: the wall clock plus the offset that 2Bh and 2Dh move; the wall clock itself is
// never changed.
#include "tests/dos/kernel_test_machine.h"

namespace kestrelon::testing {
namespace {

class KernelClock : public KernelTest {};

TEST_F(KernelClock, GetDateAndTimeReadTheWallClock) {
    Registers& date = Call(0x2A00);
    EXPECT_EQ(date.cx, 2024);
    EXPECT_EQ(date.dx, 0x021D);
    EXPECT_EQ(date.ax.Low(), 4) << "2024-02-29 is a Thursday";
    Registers& time = Call(0x2C00);
    EXPECT_EQ(time.cx, (13 << 8) | 45);
    EXPECT_EQ(time.dx, (10 << 8) | 50);
}

TEST_F(KernelClock, SettingMovesAnOffsetAndTimeRunsOn) {
    machine.cpu.cx = 1999;
    machine.cpu.dx = 0x0C1F;  // 31 December
    EXPECT_EQ(Call(0x2B00).ax.Low(), 0x00);
    machine.cpu.cx = (23 << 8) | 59;
    machine.cpu.dx = (59 << 8) | 0;
    EXPECT_EQ(Call(0x2D00).ax.Low(), 0x00);
    EXPECT_EQ(clock.now, (LocalDateTime{2024, 2, 29, 13, 45, 10, 50}))
        << "the host clock is untouched";

    clock.now.second = 12;  // two seconds later on the wall
    Registers& date = Call(0x2A00);
    EXPECT_EQ(date.cx, 2000) << "the day rolled over";
    EXPECT_EQ(date.dx, 0x0101);
    Registers& time = Call(0x2C00);
    EXPECT_EQ(time.cx, 0x0000);
    EXPECT_EQ(time.dx.High(), 1);
}

TEST_F(KernelClock, InvalidDatesAndTimesAreRefused) {
    struct Row {
        uint16_t ax, cx, dx;
    };
    for (Row row :
         {Row{0x2B00, 2023, 0x021D}, Row{0x2B00, 1979, 0x0101}, Row{0x2B00, 2024, 0x0D01},
          Row{0x2D00, 0x1800, 0x0000}, Row{0x2D00, 0x0C3C, 0x0000}, Row{0x2D00, 0x0C00, 0x0064}}) {
        machine.cpu.cx = row.cx;
        machine.cpu.dx = row.dx;
        EXPECT_EQ(Call(row.ax).ax.Low(), 0xFF)
            << std::hex << row.ax << " " << row.cx << " " << row.dx;
    }
    EXPECT_EQ(Call(0x2A00).cx, 2024) << "nothing changed";
}

TEST_F(KernelClock, VersionIsFive) {
    EXPECT_EQ(Call(0x3000).ax, 0x0005);
}

}  // namespace
}  // namespace kestrelon::testing
