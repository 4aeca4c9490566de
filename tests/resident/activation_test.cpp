// The hotkey and the pop-up over interrupted programs: the scan-code groups, the prompt waiting
// in DOS 0Ah, a program reading keys through the BIOS, a busy program, Ctrl+Break while the
// shell is up, and a pop-up over a graphics mode.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "resident/main_loop.h"
#include "tests/resident/resident_fixture.h"

namespace kestrelon::resident_testing {
namespace {

struct GroupCase {
    const char* name;
    ScanCodes codes;
    bool raised;
};

TEST(Hotkey, RaisedOnlyWhenCtrlAndInsAreTheLastOfTheirGroups) {
    const std::vector<GroupCase> cases = {
        {"Ctrl then Ins", {0x1D, 0x52}, true},
        {"Ins then Ctrl", {0x52, 0x1D}, true},
        {"a key of neither group between", {0x1D, 0x1E, 0x52}, true},
        {"Ctrl, Esc, Ins: Esc replaces Ctrl", {0x1D, 0x01, 0x52}, false},
        {"Q belongs to both groups", {0x1D, 0x10, 0x52}, false},
        {"Ctrl released first", {0x1D, 0x9D, 0x52}, false},
        {"Ins released first", {0x52, 0xD2, 0x1D}, false},
        {"Alt and Ins", {0x38, 0x52}, false},
    };
    ResidentPc machine;
    Resident& resident = machine.Install();
    for (const GroupCase& c : cases) {
        resident.hotkey = HotkeyState{};
        machine.Press(c.codes);
        EXPECT_EQ(resident.hotkey.hotkeyRequest == kFlagSet, c.raised) << c.name;
    }
    EXPECT_EQ(machine.popups, 0) << "the keyboard hook never acts on the request itself";
}

TEST(Activation, AtTheDosPromptTheShellComesUpAndEverythingIsPutBack) {
    ResidentPc machine;
    Resident& resident = machine.Install();
    resident.popupBody = [](Shell& shell) { MainLoop(shell); };
    Machine& m = machine.pc.machine;
    const std::array<uint8_t, 6> prompt = {'C', 0x07, ':', 0x07, '>', 0x07};
    m.memory.WriteBlock(FarPtr{kColourVideoSegment, 23 * 160}, prompt);
    CallService(m, 0x10, [](Registers& cpu) {
        cpu.ax.SetHigh(0x02);
        cpu.bx = 0;
        cpu.dx = 0x1703;
    });
    TextScreen before{};
    m.memory.ReadBlock(FarPtr{kColourVideoSegment, 0}, before);
    const auto vectors = machine.Vectors();
    const uint16_t cursorType = ReadBios16(m.memory, BiosField::CursorType);

    std::string statusDuring;
    FarPtr criticalDuring;
    machine.host.Keys(kCtrlIns);
    machine.host.Do([&] {
        statusDuring = machine.Page().Text(24, 21, 58);
        criticalDuring = m.GetVector(0x24);
    });
    machine.host.Keys(kEscKey);
    ScreenPos cursorAfter;
    machine.host.Do([&] { cursorAfter = machine.Cursor(); });
    machine.host.Text("exit");
    machine.host.Keys(kEnterKey);
    std::vector<std::string> lines;
    machine.Run(programs::CommandPrompt(lines), "COMMAND.COM");

    EXPECT_EQ(statusDuring, "Kestrelon - Press <Alt> <F10> for help");
    EXPECT_EQ(criticalDuring, resident.Entry(HookEntry::CriticalError));
    EXPECT_EQ(lines, std::vector<std::string>{"exit"});
    EXPECT_EQ(machine.Vectors(), vectors);
    TextScreen after{};
    m.memory.ReadBlock(FarPtr{kColourVideoSegment, 0}, after);
    // The prompt echoed "exit" after the pop-up; the rest of the screen is as it was.
    for (size_t at = 0; at < after.size(); ++at) {
        if (at < 23 * 160 + 3 * 2 || at >= 23 * 160 + 7 * 2) {
            ASSERT_EQ(after[at], before[at]) << "byte " << at;
        }
    }
    EXPECT_EQ(cursorAfter, (ScreenPos{23, 3}));
    EXPECT_EQ(ReadBios16(m.memory, BiosField::CursorType), cursorType);
    EXPECT_EQ(resident.hotkey.popupActive, kFlagClear);
    EXPECT_EQ(resident.hotkey.inKeyboardService, kFlagClear);
    EXPECT_EQ(resident.hotkey.hotkeyRequest, kFlagClear);
}

TEST(Activation, AProgramReadingKeysThroughTheBiosGetsItsKeysAfterThePopup) {
    ResidentPc machine;
    machine.Install();
    std::vector<uint16_t> seenDuring;
    machine.duringPopup = [&](Shell&) {
        seenDuring.push_back(programs::ReadKey(machine.pc.machine));
    };
    machine.host.Keys(KeyOf('a'));
    machine.host.Keys(kCtrlIns);
    machine.host.Keys(KeyOf('s'));  // read by the shell
    machine.host.Keys(KeyOf('b'));
    std::vector<uint16_t> keys;
    machine.Run(programs::BiosKeyReader(keys, 2));
    EXPECT_EQ(machine.popups, 1);
    EXPECT_EQ(seenDuring, std::vector<uint16_t>{0x1F73});
    EXPECT_EQ(keys, (std::vector<uint16_t>{0x1E61, 0x3062}));
}

TEST(Activation, ABusyProgramIsInterruptedOnlyAtItsNextKeyboardCall) {
    ResidentPc machine;
    Resident& resident = machine.Install();
    machine.Run(programs::Routine([&](Machine& m) {
        machine.Press(kCtrlIns);
        machine.WaitTicks(200);
        EXPECT_EQ(machine.popups, 0);
        EXPECT_EQ(resident.hotkey.hotkeyRequest, kFlagSet) << "the request waits";
        programs::KeyWaiting(m);
        EXPECT_EQ(machine.popups, 1);
        programs::KeyWaiting(m);
    }));
    EXPECT_EQ(machine.popups, 1);
    EXPECT_TRUE(machine.ToneLengths().empty());
}

TEST(Activation, ShiftStatusAndKeyStatusCallsPopUpButLaterFunctionsPassStraightOn) {
    struct Case {
        uint8_t function;
        int popups;
    };
    for (const Case c :
         {Case{0x00, 1}, Case{0x01, 1}, Case{0x02, 1}, Case{0x03, 0}, Case{0x10, 0}}) {
        ResidentPc machine;
        machine.Install();
        machine.host.Keys(KeyOf('z'));
        machine.Run(programs::Routine([&](Machine& m) {
            machine.Press(kCtrlIns);
            CallService(m, 0x16, [&](Registers& cpu) { cpu.ax.SetHigh(c.function); });
        }));
        EXPECT_EQ(machine.popups, c.popups) << int{c.function};
    }
}

TEST(Activation, CtrlBreakWhileTheShellIsUpLeavesTheBreakFlagClear) {
    for (const bool duringPopup : {true, false}) {
        ResidentPc machine;
        machine.Install();
        machine.duringPopup = [&](Shell&) { machine.Press(kCtrlBreak); };
        machine.Run(programs::Routine([&](Machine& m) {
            if (duringPopup) {
                machine.Press(kCtrlIns);
            } else {
                machine.Press(kCtrlBreak);
            }
            programs::KeyWaiting(m);
        }));
        const uint8_t flag = ReadBios8(machine.pc.machine.memory, BiosField::BreakFlag);
        EXPECT_EQ((flag & kBreakBit) != 0, !duringPopup) << duringPopup;
    }
}

TEST(Activation, OverAGraphicsModeTheShellGetsTextAndThePictureComesBackWhole) {
    ResidentPc machine;
    machine.Install();
    Machine& m = machine.pc.machine;
    constexpr uint16_t kPictureBytes = 0x4000;
    auto pictureByte = [](uint16_t at) { return static_cast<uint8_t>(at * 7 + 3); };
    uint8_t modeDuring = 0;
    DisplayKind kindDuring = DisplayKind::Graphics;
    machine.duringPopup = [&](Shell&) {
        modeDuring = ReadBios8(m.memory, BiosField::VideoMode);
        kindDuring = machine.pc.Video().State().kind;
    };
    machine.host.Keys(kCtrlIns);
    machine.host.Keys(KeyOf('q'));
    machine.Run(programs::Routine([&](Machine& program) {
        programs::SetVideoMode(program, kModeGraphics320);
        for (uint16_t at = 0; at < kPictureBytes; ++at) {
            program.memory.Write8(FarPtr{kColourVideoSegment, at}, pictureByte(at));
        }
        programs::ReadKey(program);
    }));
    EXPECT_EQ(machine.popups, 1);
    EXPECT_EQ(modeDuring, 3);
    EXPECT_EQ(kindDuring, DisplayKind::Text);
    EXPECT_EQ(ReadBios8(m.memory, BiosField::VideoMode), kModeGraphics320);
    EXPECT_EQ(machine.pc.Video().State().kind, DisplayKind::Graphics);
    for (uint16_t at = 0; at < kPictureBytes; ++at) {
        ASSERT_EQ(m.memory.Read8(FarPtr{kColourVideoSegment, at}), pictureByte(at)) << at;
    }
}

}  // namespace
}  // namespace kestrelon::resident_testing
