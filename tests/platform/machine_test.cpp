#include "platform/machine.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace kestrelon {
namespace {

constexpr FarPtr kHandlerA{0xF000, 0x0100};
constexpr FarPtr kHandlerB{0xF000, 0x0200};

TEST(Machine, InterruptRunsTheHandlerTheVectorNamesAndRecordsTheCaller) {
    Machine machine;
    FarPtr seenCaller;
    uint8_t seenVector = 0;
    machine.PlaceHandler(kHandlerA, [&](Machine& m) {
        seenCaller = m.Frame(0).returnAddress;
        seenVector = m.Frame(0).vector;
        m.cpu.SetCarry(true);
    });
    machine.SetVector(0x21, kHandlerA);
    machine.cpu.code = FarPtr{0x1234, 0x0010};
    machine.EnableInterrupts();
    machine.Interrupt(0x21);
    EXPECT_EQ(seenCaller, (FarPtr{0x1234, 0x0010}));
    EXPECT_EQ(seenVector, 0x21);
    EXPECT_TRUE(machine.cpu.Carry());
    EXPECT_TRUE(machine.InterruptsEnabled()) << "IRET restores IF";
    EXPECT_EQ(machine.cpu.code, (FarPtr{0x1234, 0x0010}));
    EXPECT_EQ(machine.FrameCount(), 0u);
}

TEST(Machine, VectorIsStoredOffsetThenSegment) {
    Machine machine;
    machine.SetVector(0x09, FarPtr{0xABCD, 0x000C});
    EXPECT_EQ(machine.memory.Read16(FarPtr{0, 0x24}), 0x000C);
    EXPECT_EQ(machine.memory.Read16(FarPtr{0, 0x26}), 0xABCD);
}

TEST(Machine, HookChainsToThePreviousHandler) {
    Machine machine;
    std::string trace;
    machine.PlaceHandler(kHandlerA, [&](Machine&) { trace += "bios "; });
    machine.SetVector(0x16, kHandlerA);
    FarPtr chainSlot = machine.GetVector(0x16);
    machine.PlaceHandler(kHandlerB, [&, chainSlot](Machine& m) {
        trace += "hook ";
        m.SimulateInterrupt(chainSlot);
        trace += "after ";
    });
    machine.SetVector(0x16, kHandlerB);
    machine.Interrupt(0x16);
    EXPECT_EQ(trace, "hook bios after ");
}

TEST(Machine, JumpRunsInTheCurrentFrame) {
    Machine machine;
    size_t depthSeen = 0;
    FarPtr handlerSeen;
    machine.PlaceHandler(kHandlerA, [&](Machine& m) {
        depthSeen = m.FrameCount();
        handlerSeen = m.Frame(0).handler;
    });
    machine.PlaceHandler(kHandlerB, [](Machine& m) { m.Jump(kHandlerA); });
    machine.SetVector(0x20, kHandlerB);
    machine.Interrupt(0x20);
    EXPECT_EQ(depthSeen, 1u);
    EXPECT_EQ(handlerSeen, kHandlerA);
}

TEST(Machine, TimerTicksAreDeliveredAtCallBoundariesWhileIfIsSet) {
    Machine machine;
    int ticks = 0;
    machine.PlaceHandler(kHandlerA, [&](Machine& m) {
        ++ticks;
        m.Out(kPicCommandPort, kPicEndOfInterrupt);
    });
    machine.SetVector(0x08, kHandlerA);
    machine.AdvanceTo(TickTime(3));
    machine.DisableInterrupts();
    machine.In(0x61);
    EXPECT_EQ(ticks, 0) << "IF clear holds the line";
    machine.EnableInterrupts();
    machine.In(0x61);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(machine.TicksDelivered(), 3u);
}

TEST(Machine, LineInServiceBlocksItselfUntilEndOfInterrupt) {
    Machine machine;
    int keyboard = 0;
    int timer = 0;
    machine.PlaceHandler(kHandlerA, [&](Machine& m) {
        ++keyboard;
        m.EnableInterrupts();
        m.RequestIrq(1);
        m.In(0x60);  // IRQ 1 is in service: not taken again; the timer may nest
    });
    machine.PlaceHandler(kHandlerB, [&](Machine& m) {
        ++timer;
        m.Out(kPicCommandPort, kPicEndOfInterrupt);
    });
    machine.SetVector(0x09, kHandlerA);
    machine.SetVector(0x08, kHandlerB);
    machine.EnableInterrupts();
    machine.RequestIrq(1);
    machine.AdvanceTo(TickTime(0) + Nanoseconds{1});
    machine.Idle();
    EXPECT_EQ(keyboard, 1);
}

TEST(Machine, IdleWithNothingToWaitForIsADeadlock) {
    Machine machine;
    machine.EnableInterrupts();
    EXPECT_THROW(machine.Idle(), MachineDeadlock);
}

TEST(Machine, IdleAdvancesToTheRequestedWakeTime) {
    Machine machine;
    machine.EnableInterrupts();
    machine.WakeAt(Nanoseconds{5'000'000});
    machine.Idle();
    EXPECT_GE(machine.Now(), Nanoseconds{5'000'000});
}

TEST(Machine, UnwindingPopsFrames) {
    Machine machine;
    struct Ended {};
    machine.PlaceHandler(kHandlerA, [](Machine&) { throw Ended{}; });
    machine.SetVector(0x20, kHandlerA);
    EXPECT_THROW(machine.Interrupt(0x20), Ended);
    EXPECT_EQ(machine.FrameCount(), 0u);
}

TEST(Machine, CallToAnAddressWithoutCodeFaults) {
    Machine machine;
    EXPECT_THROW(machine.FarCall(FarPtr{0x5000, 0}), NoCodeAtAddress);
}

TEST(Memory, WordsAreLittleEndianAndAddressesWrapAtOneMegabyte) {
    Memory memory;
    memory.Write16(FarPtr{0xFFFF, 0x0010}, 0xBEEF);
    EXPECT_EQ(memory.Read8(FarPtr{0, 0}), 0xEF);
    EXPECT_EQ(memory.Read8(FarPtr{0, 1}), 0xBE);
    EXPECT_EQ((FarPtr{0xB800, 0x0002}).Linear(), 0xB8002u);
}

// A block is written and read byte for byte where the 8086 puts each byte: in one piece, across
// its segment's end (back to offset 0 of the same segment), and across 1 MiB (back to 0).
TEST(Memory, BlocksWrapAsTheirBytesDo) {
    struct Case {
        FarPtr at;
        std::array<LinearAddress, 4> bytesAt;
    };
    const Case cases[] = {
        {{0x1000, 0x0010}, {0x10010, 0x10011, 0x10012, 0x10013}},
        {{0x1000, 0xFFFE}, {0x1FFFE, 0x1FFFF, 0x10000, 0x10001}},
        {{0xFFFF, 0x000E}, {0xFFFFE, 0xFFFFF, 0x00000, 0x00001}},
    };
    const std::array<uint8_t, 4> block{0x11, 0x22, 0x33, 0x44};
    for (const Case& c : cases) {
        Memory memory;
        memory.WriteBlock(c.at, block);
        for (size_t i = 0; i < block.size(); ++i) {
            EXPECT_EQ(memory.Raw()[c.bytesAt[i]], block[i]) << std::hex << c.at.offset << " " << i;
        }
        std::array<uint8_t, 4> read{};
        memory.ReadBlock(c.at, read);
        EXPECT_EQ(read, block) << std::hex << c.at.offset;
        // A string ends at its zero byte, or at its longest.
        EXPECT_EQ(memory.ReadString(c.at, 4), "\x11\x22\x33\x44") << std::hex << c.at.offset;
        EXPECT_EQ(memory.ReadString(c.at, 3), "\x11\x22\x33") << std::hex << c.at.offset;
        memory.Write8(c.at + 2, 0);
        EXPECT_EQ(memory.ReadString(c.at, 4), "\x11\x22") << std::hex << c.at.offset;
    }
}
TEST(Clock, TicksRunAtTheBiosRate) {
    EXPECT_EQ(TicksAt(Nanoseconds{0}), 0u);
    EXPECT_EQ(TicksAt(std::chrono::seconds{3600}), 65543u);  // 18.2065 Hz
    for (uint64_t tick : {1u, 2u, 1000u, 65536u}) {
        EXPECT_EQ(TicksAt(TickTime(tick)), tick);
        EXPECT_EQ(TicksAt(TickTime(tick) - Nanoseconds{1}), tick - 1);
    }
}

}  // namespace
}  // namespace kestrelon
