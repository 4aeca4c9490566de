#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/bios/bios_data_area.h"
#include "platform/services/program_name.h"
#include "resident/execute_only_run.h"
#include "resident/startup.h"
#include "tests/browser/list_fixture.h"

namespace kestrelon {
namespace {

using shell_testing::ListFixture;
using shell_testing::OutOfKeys;

class ExecuteOnly : public ListFixture {
  protected:
    ProgramExit Start(std::string_view tail) {
        auto result = pc.dos.RunProgram(KestrelonProgram(kestrelon), kProgramFileName, tail);
        EXPECT_TRUE(result.ok());
        return result.ok() ? result.value() : ProgramExit{};
    }
    void BiosVideo(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
        Registers& cpu = pc.pc.machine.cpu;
        cpu.ax = ax;
        cpu.bx = 0;
        cpu.cx = cx;
        cpu.dx = dx;
        pc.pc.machine.Interrupt(0x10);
    }
    std::vector<uint8_t> Bytes(FarPtr from, size_t count) {
        std::vector<uint8_t> bytes(count);
        pc.pc.machine.memory.ReadBlock(from, bytes);
        return bytes;
    }
    uint16_t Bios16(BiosField field) { return ReadBios16(pc.pc.machine.memory, field); }

    Kestrelon kestrelon{pc.pc.machine};
};

TEST_F(ExecuteOnly, RunsTheShellOnceAndLeavesScreenCursorAndVectorsAsTheyWere) {
    MakeFiles(3);
    BiosVideo(0x0200, 0, 0x0A05);  // the user's cursor at row 10, column 5
    BiosVideo(0x0100, 0x0D0E);     // and a shape of its own
    Memory& memory = pc.pc.machine.memory;
    for (uint16_t i = 0; i < 4000; ++i) {
        memory.Write8(FarPtr{0xB800, i}, static_cast<uint8_t>(i * 13));
    }
    memory.Write8(BiosAddress(BiosField::BreakFlag), 0x80);  // Ctrl+Break was pressed
    const auto screen = Bytes(FarPtr{0xB800, 0}, 4000);
    const auto vectors = Bytes(FarPtr{0, 0}, 0x400);

    Type("<Right>+<Down><Esc>");
    const ProgramExit exit = Start(" x");

    EXPECT_EQ(exit, (ProgramExit{0, ExitKind::Normal}));
    EXPECT_EQ(Bytes(FarPtr{0xB800, 0}, 4000), screen);
    EXPECT_EQ(Bios16(BiosField::CursorPositions), 0x0A05);
    EXPECT_EQ(Bios16(BiosField::CursorType), 0x0607) << "the adapter's standard shape";
    EXPECT_EQ(Bytes(FarPtr{0, 0}, 0x400), vectors) << "no vector changed";
    EXPECT_EQ(ReadBios8(memory, BiosField::BreakFlag) & 0x80, 0);
    EXPECT_EQ(pc.dos.CurrentDirectory(0).value(), "");
    ASSERT_TRUE(kestrelon.shell.has_value());
    EXPECT_EQ(kestrelon.shell->entries.markedCount, 1) << "the keys reached the shell";
    EXPECT_GE(kestrelon.shell->dataSegment, kestrelon.psp);
    EXPECT_LT(kestrelon.shell->dataSegment, memory.Read16(FarPtr{kestrelon.psp, 2}))
        << "the shell's data lies in the program's own block";
}

TEST_F(ExecuteOnly, FirstScreenShowsTheCurrentDirectoryWithTheCursorHidden) {
    std::filesystem::create_directory(pc.driveC.Path() / "work");
    pc.MakeFile(pc.driveC.Path() / "work" / "notes.txt", "hello");
    ASSERT_TRUE(pc.dos.ChangeDirectory("\\WORK").ok());
    EXPECT_THROW(Start("X"), OutOfKeys);
    auto page = Page();
    EXPECT_EQ(page.Text(1, 3, 15), "═C:\\WORK═════");
    EXPECT_EQ(page.Text(4, 3, 31), " .            │ NOTES    TXT ");
    EXPECT_EQ(page.Text(2, 3, 21), " .                 ");
    EXPECT_EQ(Bios16(BiosField::CursorType), 0x2B0C);
    EXPECT_EQ(page.Text(22, 3, 76),
              "  Copy  Dir  Erase  Find  List  MakeDir  Purge  Rename  Sort  Tree  View  ");
}

// A program in graphics mode: the shell shows in 80x25 text, and the mode comes back after.
TEST_F(ExecuteOnly, GraphicsModeIsSwitchedToTextForTheRun) {
    BiosVideo(0x0004);
    EXPECT_THROW(Start("X"), OutOfKeys);
    EXPECT_EQ(ReadBios8(pc.pc.machine.memory, BiosField::VideoMode), 3);
    EXPECT_EQ(Page().Text(22, 5, 8), "Copy");
}

TEST_F(ExecuteOnly, GraphicsModeComesBackAfterTheRun) {
    BiosVideo(0x0004);
    Type("<Esc>");
    Start("X");
    EXPECT_EQ(ReadBios8(pc.pc.machine.memory, BiosField::VideoMode), 4);
    EXPECT_EQ(kestrelon.shell->exchange.savedVideoMode, 4);
}

TEST_F(ExecuteOnly, BlackAndWhiteSwitchDrawsWithTheMonochromeSetAndSortSwitchesApply) {
    pc.MakeFile(pc.driveC.Path() / "big.txt", std::string(50, 'x'));
    pc.MakeFile(pc.driveC.Path() / "a.txt", std::string(5, 'x'));
    EXPECT_THROW(Start("/X /B /S /D"), OutOfKeys);
    auto page = Page();
    EXPECT_EQ(page.Text(4, 3, 31), " BIG      TXT │ A        TXT ");
    EXPECT_EQ(page.Attrs(4, 3, 16), std::string(14, 'w')) << "the bar in attrWindow";
    EXPECT_EQ(page.Attrs(4, 18, 31), std::string(14, 'n')) << "a file in attrNormal";
    EXPECT_EQ(kestrelon.shell->video.compositeBW, kFlagSet);
}

// The main loop leaves DOS as it found it: DTA, drive and directory.
TEST_F(ExecuteOnly, MainLoopRestoresTheDtaDriveAndDirectory) {
    std::filesystem::create_directory(pc.driveC.Path() / "sub");
    ASSERT_TRUE(pc.dos.ChangeDirectory("\\SUB").ok());
    const FarPtr userDta{0x2345, 0x0080};
    pc.dos.SetDta(userDta);
    Run();
    EXPECT_EQ(pc.dos.Dta(), userDta);
    EXPECT_EQ(pc.dos.CurrentDrive(), 2);
    EXPECT_EQ(pc.dos.CurrentDirectory(0).value(), "SUB");
    EXPECT_EQ(std::string(shell.run.exitPath.data()), "C:\\SUB");
    EXPECT_EQ(shell.run.exitDrive, 2);
}

TEST_F(ExecuteOnly, OpeningPanelIsAFramedWindowInBrightWhiteOnBlue) {
    const uint8_t titleBefore = shell.draw.attrTitle;
    const ScreenRect rectBefore = shell.draw.windowRect;
    DrawOpeningPanel(shell);
    auto page = Page();
    EXPECT_EQ(page.Text(3, 28, 51), "╔═Kestrelon════════════╗");
    EXPECT_EQ(page.Text(7, 28, 51), "║ Reading directory... ║");
    EXPECT_EQ(page.Text(11, 28, 51), "╟──────────────────────╢");
    EXPECT_EQ(page.Text(15, 28, 51), "╚══════════════════════╝");
    for (int row = 3; row <= 15; ++row) {
        EXPECT_EQ(page.Attrs(row, 28, 51), std::string(24, 'B')) << row;
    }
    EXPECT_EQ(shell.video.attrNormal, 0x07) << "the scheme is put back";
    EXPECT_EQ(shell.video.attrWindow, 0x70);
    EXPECT_EQ(shell.draw.attrTitle, titleBefore) << "the title colour too";
    EXPECT_EQ(shell.draw.windowRect, rectBefore);
}

// The starter's long-name choice reaches the shell of the start.
class ExecuteOnlyLongNames : public ExecuteOnly, public ::testing::WithParamInterface<LongNames> {};

TEST_P(ExecuteOnlyLongNames, TheSettingOfTheStartDecidesRowTwentyFour) {
    pc.MakeFile(pc.driveC.Path() / "clang-format-14");
    kestrelon.longNames = GetParam();
    EXPECT_THROW(Start("X"), OutOfKeys);
    EXPECT_EQ(Page().Text(24, 21, 58), GetParam() == LongNames::Shown
                                           ? "           clang-format-14            "
                                           : "Kestrelon - Press <Alt> <F10> for help");
}

INSTANTIATE_TEST_SUITE_P(BothSettings, ExecuteOnlyLongNames,
                         ::testing::Values(LongNames::Shown, LongNames::Off));

}  // namespace
}  // namespace kestrelon
