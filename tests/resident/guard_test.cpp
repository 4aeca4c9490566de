// The DOS-busy guard: the decision over its state, the 0Bh poll bypass and its wrap, the
// terminate guard after program start and end, a DOS call or a disk transfer in progress when
// the keyboard is asked, and a program's own critical-error handler asking for a key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resident/hooks.h"
#include "tests/resident/resident_fixture.h"

namespace kestrelon::resident_testing {
namespace {

struct DecisionCase {
    const char* name;
    GuardState guard;
    uint8_t popupActive;
    PopupDecision expected;
};

TEST(Guard, DecidesFromEachGuardApart) {
    const std::vector<DecisionCase> cases = {
        {"idle", {}, kFlagClear, PopupDecision::PopUp},
        {"terminate guard", {1, 0, 0, 0}, kFlagClear, PopupDecision::Refuse},
        {"a DOS call in progress", {0, 1, 0, 0}, kFlagClear, PopupDecision::Refuse},
        {"an absolute write", {0, 0, kAbsoluteWriteBit, 0}, kFlagClear, PopupDecision::Refuse},
        {"count and flags wrap to 0 when added",
         {0, 0xFA, 0x06, 0},
         kFlagClear,
         PopupDecision::Refuse},
        {"polls excuse their own call and the guard",
         {12, 1, 0, 17},
         kFlagClear,
         PopupDecision::PopUp},
        {"polls do not excuse a second call", {0, 2, 0, 17}, kFlagClear, PopupDecision::Refuse},
        {"polls do not excuse a disk read",
         {0, 0, kAbsoluteReadBit, 200},
         kFlagClear,
         PopupDecision::Refuse},
        {"16 polls are not enough", {0, 1, 0, 16}, kFlagClear, PopupDecision::Refuse},
        {"a pop-up is running", {}, kFlagSet, PopupDecision::Wait},
    };
    ResidentPc machine;
    Resident& resident = machine.Install();
    resident.hotkey.hotkeyRequest = kFlagClear;
    EXPECT_EQ(DecidePopup(resident), PopupDecision::NoRequest);
    for (const DecisionCase& c : cases) {
        resident.guard = c.guard;
        resident.hotkey.hotkeyRequest = kFlagSet;
        resident.hotkey.popupActive = c.popupActive;
        EXPECT_EQ(DecidePopup(resident), c.expected) << c.name;
    }
}

struct PollCase {
    int pressBeforePoll;
    bool popsUp;
};

TEST(Guard, SeventeenStatusPollsInARowLetThePopupInAndTheCountWrapsAt256) {
    for (const PollCase c : {PollCase{16, false}, PollCase{17, true}, PollCase{256, false},
                             PollCase{272, false}, PollCase{273, true}}) {
        ResidentPc machine;
        machine.Install();
        int poll = 0;
        int poppedAt = 0;
        machine.duringPopup = [&](Shell&) { poppedAt = poll; };
        machine.Run(programs::Routine([&](Machine& m) {
            for (poll = 1; poll <= c.pressBeforePoll; ++poll) {
                if (poll == c.pressBeforePoll) {
                    machine.Press(kCtrlIns);
                }
                programs::DosCall(m, 0x0B);
            }
        }));
        EXPECT_EQ(poppedAt, c.popsUp ? c.pressBeforePoll : 0) << c.pressBeforePoll;
        EXPECT_EQ(machine.ToneLengths(), c.popsUp
                                             ? std::vector<uint32_t>{}
                                             : std::vector<uint32_t>{ResidentPc::kActivationBeepMs})
            << c.pressBeforePoll;
    }
}

// Where the program start or end happens that arms the terminate guard.
enum class Moment : uint8_t { InTheStartedChild, InTheParentAfterTheChildEnded };

struct TerminateCase {
    const char* name;
    programs::Ending childEnding;
    Moment moment;
    uint64_t guardTicks;
};

TEST(Guard, RefusesWithinTheTicksAfterAProgramStartedOrEnded) {
    const std::vector<TerminateCase> cases = {
        {"started by 4Bh", programs::Ending::Return, Moment::InTheStartedChild, 12},
        {"ended by 4Ch", programs::Ending::Dos4C, Moment::InTheParentAfterTheChildEnded, 12},
        {"ended by 00h", programs::Ending::Dos00, Moment::InTheParentAfterTheChildEnded, 12},
        {"ended by INT 20h", programs::Ending::Interrupt20, Moment::InTheParentAfterTheChildEnded,
         18},
        {"ended by returning", programs::Ending::Return, Moment::InTheParentAfterTheChildEnded, 18},
        {"kept resident by INT 27h", programs::Ending::Interrupt27,
         Moment::InTheParentAfterTheChildEnded, 18},
    };
    for (const TerminateCase& c : cases) {
        for (const uint64_t waited : {c.guardTicks - 1, c.guardTicks}) {
            ResidentPc machine;
            machine.Install();
            auto tryHotkey = [&](Machine& m) {
                machine.WaitTicks(waited);

                machine.Press(kCtrlIns);
                programs::KeyWaiting(m);
            };
            machine.dos.RegisterProgram("CHILD.COM",
                                        programs::Routine(
                                            [&](Machine& m) {
                                                if (c.moment == Moment::InTheStartedChild) {
                                                    tryHotkey(m);
                                                }
                                            },
                                            c.childEnding));
            machine.Run(programs::Routine([&](Machine& m) {
                EXPECT_FALSE(programs::Execute(m, "CHILD").Carry());
                if (c.moment == Moment::InTheParentAfterTheChildEnded) {
                    tryHotkey(m);
                }
            }));
            const bool expectPopup = waited == c.guardTicks;
            EXPECT_EQ(machine.popups, expectPopup ? 1 : 0) << c.name << " after " << waited;
            EXPECT_EQ(machine.Installed().hotkey.hotkeyRequest, kFlagClear) << c.name;
        }
    }
}

// A handler installed before Kestrelon, so it runs below Kestrelon's hooks: a driver that asks
// the keyboard for a key while DOS or an absolute disk transfer is in the middle of its work.
void InstallPromptingDriver(ResidentPc& machine, uint8_t vector, uint8_t onFunction) {
    Machine& m = machine.pc.machine;
    const FarPtr previous = m.GetVector(vector);
    const FarPtr driver{0xD000, vector};
    m.PlaceHandler(driver, [previous, onFunction, vector](Machine& mm) {
        if (vector != 0x21 || mm.cpu.ax.High() == onFunction) {
            programs::KeyWaiting(mm);
        }
        if (vector == 0x21) {
            mm.Jump(previous);
        } else {
            mm.FarCall(previous);
        }
    });
    m.SetVector(vector, driver);
}

TEST(Guard, AKeyboardCallInsideADosCallBeepsOnceAndForgetsTheRequest) {
    ResidentPc machine;
    InstallPromptingDriver(machine, 0x21, 0x30);
    Resident& resident = machine.Install();
    machine.Run(programs::Routine([&](Machine& m) {
        machine.Press(kCtrlIns);
        const Registers version = programs::DosCall(m, 0x30);
        EXPECT_NE(version.ax, 0) << "the call is answered";
        EXPECT_EQ(resident.guard.dosBusyCount, 0);
        programs::KeyWaiting(m);
    }));
    EXPECT_EQ(machine.popups, 0);
    EXPECT_EQ(machine.ToneLengths(), std::vector<uint32_t>{ResidentPc::kActivationBeepMs});
}

TEST(Guard, AnAbsoluteDiskTransferRefusesEvenAfterManyStatusPolls) {
    for (const uint8_t vector : {uint8_t{0x25}, uint8_t{0x26}}) {
        ResidentPc machine;
        InstallPromptingDriver(machine, vector, 0);
        Resident& resident = machine.Install();
        Registers result;
        machine.Run(programs::Routine([&](Machine& m) {
            for (int poll = 0; poll < 20; ++poll) {
                programs::DosCall(m, 0x0B);
            }
            machine.Press(kCtrlIns);
            result = CallService(m, vector, [](Registers&) {});
        }));
        EXPECT_EQ(machine.popups, 0) << int{vector};
        EXPECT_EQ(machine.ToneLengths(), std::vector<uint32_t>{ResidentPc::kActivationBeepMs});
        EXPECT_EQ(resident.guard.diskIoFlags, 0) << "cleared after the transfer";
        EXPECT_TRUE(result.Carry()) << "DOS's answer comes back";
        EXPECT_EQ(result.ax, 0x8002);
    }
}

TEST(Guard, AProgramsOwnCriticalHandlerReadingAKeyThroughDosIsNotPoppedOver) {
    ResidentPc machine;
    machine.Install();
    std::filesystem::remove_all(machine.driveA.Path());  // drive A: not ready
    machine.host.Keys(kCtrlIns);
    machine.host.Keys(KeyOf('f'));
    int handlerRuns = 0;
    Registers result;
    machine.Run(programs::Routine([&](Machine& m) {
        const FarPtr handler{static_cast<uint16_t>(m.cpu.code.segment), 0x0200};
        m.PlaceHandler(handler, [&](Machine& mm) {
            ++handlerRuns;
            programs::DosCall(mm, 0x08);  // the answer, through DOS's console input
            mm.cpu.ax.SetLow(0x03);       // fail
        });
        m.SetVector(0x24, handler);
        m.memory.WriteString(FarPtr{m.cpu.ds, 0x0400}, "A:\\");
        result = programs::DosCall(m, 0x3B, [](Registers& cpu) { cpu.dx = 0x0400; });
    }));
    EXPECT_EQ(handlerRuns, 1);
    EXPECT_TRUE(result.Carry());
    EXPECT_EQ(machine.popups, 0);
    EXPECT_EQ(machine.ToneLengths(), std::vector<uint32_t>{ResidentPc::kActivationBeepMs});
}

TEST(Guard, DosCallsComeBackWithDosResultsAndLeaveNothingCounted) {
    ResidentPc machine;
    Resident& resident = machine.Install();
    Registers failed;
    Registers drive;
    machine.Run(programs::Routine([&](Machine& m) {
        m.memory.WriteString(FarPtr{m.cpu.ds, 0x0400}, "C:\\NO\\SUCH");
        failed = programs::DosCall(m, 0x3B, [&](Registers& cpu) {
            cpu.ds = m.cpu.ds;
            cpu.dx = 0x0400;
        });
        drive = programs::DosCall(m, 0x19);
    }));
    EXPECT_TRUE(failed.Carry());
    EXPECT_EQ(failed.ax, 3);
    EXPECT_FALSE(drive.Carry());
    EXPECT_EQ(drive.ax.Low(), 2);
    EXPECT_EQ(resident.guard.dosBusyCount, 0);
    EXPECT_EQ(resident.guard.statusPollCount, 0);
}

}  // namespace
}  // namespace kestrelon::resident_testing
