// Start-up's install path: the sign-on screen, the hooks and their chain slots, the video
// choice, the memory kept, the refusal of a second copy and what another resident program on
// INT 9 changes about that.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "data/sign_on_screen.h"
#include "platform/dos/dos_layout.h"
#include "resident/refusal_beep.h"
#include "tests/resident/resident_fixture.h"

namespace kestrelon::resident_testing {
namespace {

const screen_text::Legend kSignOnLegend = {{0x07, 'n'}, {0x4F, 'F'}, {0x4E, 'E'}};

std::string Repeat(std::string_view text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += text;
    }
    return out;
}

TEST(SignOnScreen, ShowsTheFrameTextsAndNameInTheirColours) {
    ResidentPc machine;
    machine.Start();
    const screen_text::Page page = machine.Page();
    auto attrs = [&](int row) { return page.Attrs(row, 0, 79, kSignOnLegend); };

    for (int row : {0, 23, 24}) {
        EXPECT_EQ(page.Text(row), std::string(80, ' ')) << row;
        EXPECT_EQ(attrs(row), std::string(80, 'n')) << row;
    }
    EXPECT_EQ(page.Text(1), "╔" + Repeat("═", 78) + "╗");
    EXPECT_EQ(attrs(1), "FE" + std::string(78, 'F'));
    for (int row : {10, 12, 20}) {
        EXPECT_EQ(page.Text(row), "╟" + Repeat("─", 78) + "╢") << row;
        EXPECT_EQ(attrs(row), std::string(80, 'F')) << row;
    }
    for (int row : {11, 13, 14, 15, 16, 17, 18, 19}) {
        EXPECT_EQ(page.Text(row), "║" + std::string(78, ' ') + "║") << row;
        EXPECT_EQ(attrs(row), "F" + std::string(78, 'E') + "F") << row;
    }
    EXPECT_EQ(page.Text(21),
              "║ To call up Kestrelon after loading it in interactive mode press <Ctrl><Ins>. ║");
    EXPECT_EQ(attrs(21), "F" + std::string(78, 'E') + "F");
    EXPECT_EQ(page.Text(22), "╚" + Repeat("═", 78) + "╝");
    EXPECT_EQ(attrs(22), std::string(80, 'F'));

    EXPECT_EQ(page.Text(2, 75, 76), "tm");
    EXPECT_EQ(page.Attrs(2, 75, 76, kSignOnLegend), "EE");
    EXPECT_EQ(page.Text(9, 75, 77), "1.0");
    EXPECT_EQ(page.Attrs(9, 75, 77, kSignOnLegend), "EEE");
    // The block letters: B2h strokes and double-line details, in 4Fh, within columns 2 to 72,
    // a stroke on each of their rows.
    const std::string allowed = "▓═╔╗╚╝ ";
    for (int row = 2; row <= 9; ++row) {
        EXPECT_EQ(page.Char(row, 0), 0xBA);
        EXPECT_EQ(page.Char(row, 79), 0xBA);
        EXPECT_EQ(page.Text(row, 1, 1) + page.Text(row, 73, 74), "   ") << row;
        EXPECT_EQ(page.Attrs(row, 0, 74, kSignOnLegend), std::string(75, 'F')) << row;
        bool stroke = false;
        for (int column = 2; column <= 72; ++column) {
            const uint8_t c = page.Char(row, column);
            EXPECT_NE(allowed.find(page.Text(row, column, column)), std::string::npos);
            stroke = stroke || c == 0xB2 || c == 0xCD;
        }
        EXPECT_TRUE(stroke) << row;
    }
    EXPECT_EQ(page.Char(2, 2), 0xB2);   // the K's first stroke
    EXPECT_EQ(page.Char(9, 72), 0xCD);  // the N's last foot

    const ScreenPos cursor = machine.Cursor();
    EXPECT_EQ(cursor.row, 23);
    EXPECT_EQ(cursor.column, 0);
}

TEST(SignOnScreen, WithTheBSwitchEveryAttributeIsWhiteOnBlack) {
    ResidentPc machine;
    machine.Start("/b");
    const screen_text::Page page = machine.Page();
    for (int row = 0; row < 25; ++row) {
        EXPECT_EQ(page.Attrs(row, 0, 79, kSignOnLegend), std::string(80, 'n')) << row;
    }
    EXPECT_EQ(page.Text(21, 2, 12), "To call up ");
    EXPECT_EQ(ReadBios16(machine.pc.machine.memory, BiosField::CursorType), 0x0607);
}

TEST(Installation, HooksEveryVectorAndKeepsThePreviousHandlersInTheChainSlots) {
    ResidentPc machine;
    const Machine& m = machine.pc.machine;
    struct Row {
        uint8_t vector;
        HookEntry entry;
        ChainSlot slot;
    };
    const std::array<Row, 8> rows = {{
        {0x08, HookEntry::Timer, ChainSlot::Timer},
        {0x09, HookEntry::Keyboard, ChainSlot::Keyboard},
        {0x16, HookEntry::KeyboardService, ChainSlot::KeyboardService},
        {0x20, HookEntry::Terminate, ChainSlot::Terminate},
        {0x21, HookEntry::Dos, ChainSlot::Dos},
        {0x25, HookEntry::AbsoluteRead, ChainSlot::AbsoluteRead},
        {0x26, HookEntry::AbsoluteWrite, ChainSlot::AbsoluteWrite},
        {0x27, HookEntry::KeepResident, ChainSlot::KeepResident},
    }};
    std::array<FarPtr, 8> previous{};
    for (size_t i = 0; i < rows.size(); ++i) {
        previous[i] = m.GetVector(rows[i].vector);
    }
    const FarPtr criticalBefore = m.GetVector(0x24);

    EXPECT_EQ(machine.Start().kind, ExitKind::KeepResident);
    Resident& resident = machine.Installed();
    EXPECT_EQ(resident.codeSegment, machine.copies.front()->psp + dos::psp::kParagraphs);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(m.GetVector(rows[i].vector), resident.Entry(rows[i].entry))
            << int{rows[i].vector};
        EXPECT_EQ(resident.Chain(rows[i].slot), previous[i]) << int{rows[i].vector};
    }
    EXPECT_EQ(resident.Chain(ChainSlot::KeyPoll), previous[2]);
    EXPECT_EQ(m.GetVector(0x24), criticalBefore);
    EXPECT_EQ(m.GetVector(0x09).offset, installSignature);
    EXPECT_EQ(m.memory.Read16(FarPtr{resident.codeSegment, kInstallSignatureOffset}),
              installSignature);
}

TEST(Installation, ShrinksAndStaysResidentThroughThePspDosEntry) {
    ResidentPc machine;
    Machine& m = machine.pc.machine;
    struct Seen {
        uint8_t function;
        uint16_t paragraphs;
        FarPtr caller;   // of DosHook's frame: the instruction after the INT 21h at PSP:50h
        FarPtr through;  // the code that far-called or jumped there
    };
    std::vector<Seen> seen;
    const FarPtr dosEntry = m.GetVector(0x21);
    const FarPtr spy{0xE000, 0x0000};
    m.PlaceHandler(spy, [&](Machine& mm) {
        const uint8_t function = mm.cpu.ax.High();
        // The INT 21h frame is DosHook's; a jump to here (31h) adds no frame of its own.
        size_t depth = 0;
        while (mm.Frame(depth).kind != CallKind::Interrupt || mm.Frame(depth).vector != 0x21) {
            ++depth;
        }
        if (function == 0x4A || function == 0x31) {
            seen.push_back({function, function == 0x4A ? uint16_t{mm.cpu.bx} : uint16_t{mm.cpu.dx},
                            mm.Frame(depth).returnAddress, mm.Frame(depth + 1).handler});
        }
        mm.Jump(dosEntry);
    });
    m.SetVector(0x21, spy);

    machine.Start();
    const uint16_t psp = machine.copies.front()->psp;
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].function, 0x4A);
    EXPECT_EQ(seen[1].function, 0x31);
    for (const Seen& call : seen) {
        EXPECT_EQ(call.paragraphs, 0x0A16);
        EXPECT_EQ(call.caller, (FarPtr{psp, dos::psp::kDosEntry + 2}));
        EXPECT_EQ(call.through, (FarPtr{psp, dos::psp::kDosEntry}));
    }
    EXPECT_EQ(machine.dos.Arena().SizeOf(psp), 0x0A16);
    // The keep-resident call went through the new DosHook, which armed the guard.
    EXPECT_EQ(machine.Installed().guard.terminateGuard, 12);
}

TEST(Installation, OnTheMonochromeAdapterUsesB000AndItsCursor) {
    ResidentPc machine(Adapter::Monochrome);
    machine.Start();
    EXPECT_EQ(machine.InstalledShell().video.videoSegment, kMonochromeVideoSegment);
    EXPECT_EQ(ReadBios16(machine.pc.machine.memory, BiosField::CursorType), 0x0B0C);
    EXPECT_EQ(machine.Page(kMonochromeVideoSegment).Char(1, 0), 0xC9);
}

TEST(Installation, StartedInAGraphicsModeSwitchesToTextFirst) {
    ResidentPc machine;
    programs::SetVideoMode(machine.pc.machine, kModeGraphics320);
    machine.Start();
    EXPECT_EQ(ReadBios8(machine.pc.machine.memory, BiosField::VideoMode), 3);
    EXPECT_EQ(machine.pc.Video().State().kind, DisplayKind::Text);
    EXPECT_EQ(machine.Page().Char(22, 0), 0xC8);
}

TEST(Installation, ASecondStartBeepsOnceAndChangesNothing) {
    ResidentPc machine;
    machine.Install();
    const auto vectors = machine.Vectors();
    TextScreen screenBefore{};
    machine.pc.machine.memory.ReadBlock(FarPtr{kColourVideoSegment, 0}, screenBefore);

    const ProgramExit second = machine.Start();
    EXPECT_EQ(second.kind, ExitKind::Normal);
    EXPECT_EQ(machine.Vectors(), vectors);
    TextScreen screenAfter{};
    machine.pc.machine.memory.ReadBlock(FarPtr{kColourVideoSegment, 0}, screenAfter);
    EXPECT_EQ(screenAfter, screenBefore);
    ASSERT_EQ(machine.ToneLengths(), std::vector<uint32_t>{ResidentPc::kStartupBeepMs});
    EXPECT_EQ(machine.pc.Sound().Tones()[0].divisor, 0x0400u);
    EXPECT_EQ(machine.copies.back()->resident->codeSegment, 0) << "nothing installed";

    // The first copy still pops up (after the INT 20h guard of the refused start).
    machine.WaitTicks(18);
    machine.Run(programs::Routine([&](Machine& m) {
        machine.Press(kCtrlIns);
        programs::KeyWaiting(m);
    }));
    EXPECT_EQ(machine.popups, 1);
}

TEST(Installation, AfterAnotherProgramTookInt9ASecondCopyInstalls) {
    ResidentPc machine;
    machine.Install();
    int otherInterrupts = 0;
    EXPECT_EQ(machine.Run(programs::KeyboardResident(otherInterrupts)).kind,
              ExitKind::KeepResident);
    const FarPtr other = machine.pc.machine.GetVector(0x09);

    EXPECT_EQ(machine.Start().kind, ExitKind::KeepResident);
    Resident& second = *machine.copies.back()->resident;
    EXPECT_NE(second.codeSegment, machine.Installed().codeSegment);
    EXPECT_EQ(machine.pc.machine.GetVector(0x09), second.Entry(HookEntry::Keyboard));
    EXPECT_EQ(second.Chain(ChainSlot::Keyboard), other);
    machine.Press(KeyOf('a'));
    EXPECT_EQ(otherInterrupts, 2) << "make and break pass through the other program";
}

TEST(Installation, TheXSwitchRunsTheShellAtOnceEvenWithACopyInstalled) {
    ResidentPc machine;
    machine.Install();
    machine.WaitTicks(18);
    const auto vectors = machine.Vectors();
    machine.host.Keys(kEscKey);
    EXPECT_EQ(machine.Start("x").kind, ExitKind::Normal);
    EXPECT_TRUE(machine.host.Done()) << "the shell ran and read the Esc";
    EXPECT_EQ(machine.Vectors(), vectors);
    EXPECT_EQ(machine.popups, 0);
    EXPECT_FALSE(machine.copies.back()->resident.has_value());
}

TEST(RefusalBeep, SoundsChannelTwoAtDivisor400hForItsCount) {
    ResidentPc machine;
    RefusalBeep(machine.pc.machine, kStartupRefusalCount);
    RefusalBeep(machine.pc.machine, kActivationRefusalCount);
    ASSERT_EQ(machine.ToneLengths(), (std::vector<uint32_t>{60, 30}));
    EXPECT_EQ(machine.pc.Sound().Tones()[1].frequencyHz, 1165u);
    EXPECT_FALSE(machine.pc.Sound().Sounding());
}

}  // namespace
}  // namespace kestrelon::resident_testing
