#include "screen/keyboard_input.h"

#include <gtest/gtest.h>

#include "tests/support/shell_test_pc.h"

namespace kestrelon {
namespace {

using shell_testing::OutOfKeys;
using shell_testing::ShellPc;
using shell_testing::TypeKeys;

TEST(KeyInput, PushedBackKeyIsReportedAndReturnedWithoutTheBios) {
    ShellPc pc;
    Shell& shell = *pc.shell;
    PushBackKey(shell, Key{0x1E61});
    PushBackKey(shell, Key{0x3B00});  // a second push-back replaces the first
    std::optional<Key> waiting = PeekKey(shell);
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->word, 0x3B00);
    EXPECT_EQ(GetKey(shell).word, 0x3B00) << "no key was typed: the BIOS was not asked";
    EXPECT_FALSE(PeekKey(shell));
    EXPECT_THROW(GetKey(shell), OutOfKeys) << "the store is empty again";
}

TEST(KeyInput, KeysComeFromTheBiosAsKeyWords) {
    ShellPc pc;
    TypeKeys(pc, "a<F1><ShiftTab><Left><Enter>");
    const uint16_t expected[] = {0x1E61, 0x3B00, 0x0F00, 0x4B00, 0x1C0D};
    for (uint16_t word : expected) {
        EXPECT_EQ(GetKey(*pc.shell).word, word);
    }
}

TEST(KeyInput, WaitKeyIdleRunsItsRoutinesUntilAKeyComes) {
    ShellPc pc;
    Shell& shell = *pc.shell;
    int idleCalls = 0;
    int minuteCalls = 0;
    // The idle routine moves the clock on a minute after a few wake-ups, then a key comes.
    WaitRoutine idle = [&](ScreenContext&) {
        ++idleCalls;
        if (idleCalls == 3) {
            pc.dos.minute = 46;
        }
        if (idleCalls == 5) {
            TypeKeys(pc, "x");
        }
    };
    WaitRoutine minute = [&](ScreenContext&) { ++minuteCalls; };
    Nanoseconds start = pc.pc.machine.Now();
    Key key = WaitKeyIdle(shell, idle, minute);
    EXPECT_EQ(key.word, 0x2D78);
    EXPECT_GE(idleCalls, 5);
    EXPECT_EQ(minuteCalls, 2) << "first check (from 00:00) and the change to 13:46";
    EXPECT_GE(pc.pc.machine.Now() - start, Nanoseconds{4 * 250'000'000LL})
        << "it slept between checks";

    // The remembered time lasts from one call to the next.
    TypeKeys(pc, "y");
    WaitKeyIdle(shell, {}, minute);
    EXPECT_EQ(minuteCalls, 2);
}

}  // namespace
}  // namespace kestrelon
