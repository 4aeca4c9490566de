// The console functions: output through the INT 10h teletype, input through the INT 16h vector
// (so a hook there sees DOS's own reads), line editing of 0Ah, and reading CON by handle.
#include "tests/dos/kernel_test_machine.h"

namespace kestrelon::testing {
namespace {

constexpr FarPtr kKeyboardHook{0x5000, 0x0000};
constexpr FarPtr kLine{kScratch, 0x0200};

class KernelConsole : public KernelTest {
  protected:
    std::string LineTyped() {
        uint8_t count = machine.memory.Read8(kLine + 1);
        std::string text;
        for (uint16_t i = 0; i <= count; ++i) {
            text += static_cast<char>(machine.memory.Read8(kLine + static_cast<uint16_t>(2 + i)));
        }
        return text;
    }
    Registers& ReadLine(uint8_t room) {
        machine.memory.Write8(kLine, room);
        machine.cpu.ds = kLine.segment;
        machine.cpu.dx = kLine.offset;
        return Call(0x0A00);
    }
};

TEST_F(KernelConsole, BufferedInputGoesThroughAHookedKeyboardVector) {
    std::vector<uint8_t> hookSaw;
    FarPtr bios = machine.GetVector(0x16);
    machine.PlaceHandler(kKeyboardHook, [&hookSaw, bios](Machine& m) {
        hookSaw.push_back(m.cpu.ax.High());
        m.SimulateInterrupt(bios);
    });
    machine.SetVector(0x16, kKeyboardHook);
    TypeKeys("dir\r");
    ReadLine(20);
    EXPECT_EQ(LineTyped(), "dir\r");
    EXPECT_EQ(machine.memory.Read8(kLine + 1), 3) << "the CR is not counted";
    EXPECT_EQ(screen, "dir\r");
    EXPECT_EQ(hookSaw, (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x00})) << "one INT 16h 00h a key";
}

TEST_F(KernelConsole, BufferedInputEditsAndKeepsWithinItsRoom) {
    TypeKeys("abc\b\bxyz\r");
    ReadLine(5);  // room for 4 characters and the CR
    EXPECT_EQ(LineTyped(), "axyz\r");
    EXPECT_EQ(screen, "abc\b \b\b \bxyz\r");

    screen.clear();
    TypeKeys("12345\r");
    ReadLine(4);
    EXPECT_EQ(LineTyped(), "123\r");
    EXPECT_EQ(screen, "123\a\a\r") << "a bell for each character past the room";
}

TEST_F(KernelConsole, CharacterInputFunctions) {
    struct Row {
        uint16_t ax;
        const char* echo;
    };
    for (Row row : {Row{0x0100, "q"}, Row{0x0700, ""}, Row{0x0800, ""}}) {
        screen.clear();
        TypeKeys("q");
        EXPECT_EQ(Call(row.ax).ax.Low(), 'q') << std::hex << row.ax;
        EXPECT_EQ(screen, row.echo) << std::hex << row.ax;
    }
    keys.push_back(0x3B00);  // F1: 0, then the scan code
    EXPECT_EQ(Call(0x0700).ax.Low(), 0x00);
    EXPECT_EQ(Call(0x0700).ax.Low(), 0x3B);
}

TEST_F(KernelConsole, StatusAndDirectInputDoNotWait) {
    EXPECT_EQ(Call(0x0B00).ax.Low(), 0x00);
    machine.cpu.dx = 0x00FF;
    Registers& none = Call(0x0600);
    EXPECT_TRUE(none.Test(Flag::Zero));
    EXPECT_EQ(none.ax.Low(), 0);

    TypeKeys("k");
    EXPECT_EQ(Call(0x0B00).ax.Low(), 0xFF);
    machine.cpu.dx = 0x00FF;
    Registers& key = Call(0x0600);
    EXPECT_FALSE(key.Test(Flag::Zero));
    EXPECT_EQ(key.ax.Low(), 'k');
    EXPECT_TRUE(keys.empty());
}

TEST_F(KernelConsole, OutputFunctions) {
    machine.cpu.dx = 'A';
    Call(0x0200);
    machine.cpu.dx = 'B';
    Call(0x0600);
    Put(FarPtr{kScratch, 0}, "Hello$ignored");
    machine.cpu.ds = kScratch;
    machine.cpu.dx = 0;
    Call(0x0900);
    EXPECT_EQ(screen, "ABHello");
}

TEST_F(KernelConsole, ReadingStandardInputHandsOutALineWithCrLf) {
    TypeKeys("hi there\r");
    machine.cpu.bx = 0;
    machine.cpu.cx = 4;
    machine.cpu.ds = kScratch;
    machine.cpu.dx = 0;
    Registers& first = Call(0x3F00);
    EXPECT_EQ(first.ax, 4);
    EXPECT_EQ(machine.memory.ReadString(FarPtr{kScratch, 0}, 4), "hi t");
    machine.cpu.bx = 0;
    machine.cpu.cx = 100;
    machine.cpu.dx = 0x10;
    Registers& rest = Call(0x3F00);
    EXPECT_EQ(rest.ax, 6);
    EXPECT_EQ(machine.memory.ReadString(FarPtr{kScratch, 0x10}, 6), "here\r\n");
    EXPECT_EQ(screen, "hi there\r\n");
}

TEST_F(KernelConsole, ControlCEndsTheProgramThroughInt23) {
    dos->RegisterProgram("WAITS.COM", ModelledProgram{[](Machine& m) {
                             m.cpu.ax = 0x0100;
                             m.Interrupt(0x21);
                         }});
    keys.push_back(0x2E03);
    DosResult<ProgramExit> exit = dos->RunProgram("WAITS", "");
    ASSERT_TRUE(exit.ok());
    EXPECT_EQ(exit.value().kind, ExitKind::ControlBreak);
    EXPECT_EQ(screen, "^C\r\n");
}

}  // namespace
}  // namespace kestrelon::testing
