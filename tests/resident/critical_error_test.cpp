// The pop-up's critical-error handler: the line for every error code on disks and devices,
// centred on row 24 in the window colour, the answers R and I in either case, A refused, the
// status line back afterwards; real DOS failures during a pop-up and in the execute-only run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/critical_messages.h"
#include "platform/dos/dos_devices.h"
#include "platform/dos/dos_layout.h"
#include "resident/critical_error_handler.h"
#include "resident/shell.h"
#include "tests/resident/resident_fixture.h"

namespace kestrelon::resident_testing {
namespace {

constexpr uint8_t kDeviceBit = 0x80;

struct LineSeen {
    std::string text;
    int column = -1;
    uint8_t attribute = 0;
};

// Row 24 as the user sees it: the text between the first and last non-blank cells.
LineSeen ReadMessageLine(const screen_text::Page& page) {
    std::string row;
    for (int column = 0; column < 80; ++column) {
        row += static_cast<char>(page.Char(24, column));
    }
    LineSeen seen;
    const size_t first = row.find_first_not_of(' ');
    if (first == std::string::npos) {
        return seen;
    }
    seen.text = row.substr(first, row.find_last_not_of(' ') - first + 1);
    seen.column = static_cast<int>(first);
    seen.attribute = page.Attr(24, static_cast<int>(first));
    return seen;
}

// An error as DOS raises it: AH, AL, DI and, for a device, its header at BP:SI.
struct Raised {
    uint8_t ah = 0;
    uint8_t al = 0;
    uint16_t di = 0;
    FarPtr header;
};

Raised DiskError(uint16_t code, char drive) {
    return Raised{0x38, static_cast<uint8_t>(drive - 'A'), code, DeviceHeaderOf(DosDevice::Disk)};
}
Raised DeviceError(uint8_t code, DosDevice device) {
    return Raised{0x38 | kDeviceBit, 0, code, DeviceHeaderOf(device)};
}

// One error raised from inside a pop-up as DOS raises it, and the keys typed at its line, the
// last of them the answer.
struct Ask {
    Raised raised;
    std::string keys;
};

struct Outcome {
    LineSeen line;
    uint8_t answer = 0xFF;
    Registers after;
};

// Pops the shell up over a program and raises the errors from inside it, one after the other;
// returns the line each showed and the answer each gave.
std::vector<Outcome> RaiseInPopup(ResidentPc& machine, const std::vector<Ask>& asks,
                                  LineSeen* statusAfter = nullptr) {
    machine.Install();
    std::vector<Outcome> outcomes(asks.size());
    for (size_t i = 0; i < asks.size(); ++i) {
        machine.host.Do(
            [&machine, &outcomes, i] { outcomes[i].line = ReadMessageLine(machine.Page()); });
        machine.host.Text(asks[i].keys);
    }
    machine.duringPopup = [&](Shell& shell) {
        Machine& m = shell.machine;
        for (size_t i = 0; i < asks.size(); ++i) {
            const Registers before = m.cpu;
            const Raised& raised = asks[i].raised;
            m.cpu.ax.SetHigh(raised.ah);
            m.cpu.ax.SetLow(raised.al);
            m.cpu.di = raised.di;
            m.cpu.bp = raised.header.segment;
            m.cpu.si = raised.header.offset;
            m.cpu.cx = 0x1234;
            m.Interrupt(0x24);
            outcomes[i].answer = m.cpu.ax.Low();
            outcomes[i].after = m.cpu;
            m.cpu = before;
        }
        if (statusAfter != nullptr) {
            *statusAfter = ReadMessageLine(machine.Page());
        }
    };
    machine.Run(programs::Routine([&](Machine& m) {
        machine.Press(kCtrlIns);
        programs::KeyWaiting(m);
    }));
    EXPECT_EQ(machine.popups, 1);
    return outcomes;
}

std::string TwoChoice(std::string_view head) {
    return std::string(head) + ": Press R to Retry or I to Ignore";
}

struct TextCase {
    Raised raised;
    std::string line;
};

TEST(CriticalErrorHandler, NamesEveryErrorWithItsDriveOrDevice) {
    const std::vector<TextCase> cases = {
        {DiskError(0x00, 'B'), TwoChoice("Write Protect Error on Drive B")},
        {DiskError(0x01, 'A'), TwoChoice("Unknown Unit Error A")},
        {DiskError(0x02, 'A'), TwoChoice("Not Ready Error on A")},
        {DiskError(0x03, 'C'), TwoChoice("Unknown Command Error C")},
        {DiskError(0x04, 'C'), TwoChoice("CRC Error on Drive C")},
        {DiskError(0x05, 'C'), TwoChoice("Request Structure Length Error C")},
        {DiskError(0x06, 'C'), TwoChoice("Seek Error on Drive C")},
        {DiskError(0x07, 'C'), TwoChoice("Unkown Media Type Error on Drive C")},
        {DiskError(0x08, 'C'), TwoChoice("Sector Not Found Error on Drive C")},
        {DeviceError(0x09, DosDevice::Printer), TwoChoice("Printer Out of Paper PRN")},
        {DeviceError(0x0A, DosDevice::Lpt2), TwoChoice("Write Fault Error on LPT2")},
        {DiskError(0x0B, 'D'), TwoChoice("Read Fault Error on D")},
        {DiskError(0x0C, 'C'), TwoChoice("Disk Error Reading Drive C")},
        {DeviceError(0x0C, DosDevice::Aux), TwoChoice("General Failure AUX")},
        // No text of their own: General Failure, never a read past the table.
        {DiskError(0x0E, 'A'), TwoChoice("General Failure A")},
        {DeviceError(0x0F, DosDevice::Console), TwoChoice("General Failure CON")},
        // Only the low four bits of DI count.
        {DiskError(0x3412, 'A'), TwoChoice("Not Ready Error on A")},
        // A bad FAT: bit 7 set for the block device, which has no name; named by its drive.
        {Raised{0x38 | kDeviceBit, 2, 0x0C, DeviceHeaderOf(DosDevice::Disk)},
         TwoChoice("Disk Error Reading Drive C")},
    };
    ResidentPc machine;
    std::vector<Ask> asks;
    for (const TextCase& c : cases) {
        asks.push_back({c.raised, "r"});
    }
    const auto outcomes = RaiseInPopup(machine, asks);
    const uint8_t attrWindow = machine.InstalledShell().video.attrWindow;
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string& line = cases[i].line;
        EXPECT_EQ(outcomes[i].line.text, line);
        EXPECT_EQ(outcomes[i].line.column, (80 - static_cast<int>(line.size())) / 2) << line;
        EXPECT_EQ(outcomes[i].line.attribute, attrWindow) << line;
        EXPECT_EQ(outcomes[i].answer, 1) << line;
    }
    EXPECT_EQ(outcomes[0].line.column, 8) << "the write-protect example";
    EXPECT_EQ(outcomes[2].line.text.size(), 53u);
    EXPECT_EQ(outcomes[2].line.column, 13) << "the not-ready example";
}

TEST(CriticalErrorHandler, TakesRAndIInEitherCaseRefusesAAndSoundsOtherKeys) {
    ResidentPc machine;
    LineSeen statusAfter;
    const Raised notReady = DiskError(0x02, 'A');
    const auto outcomes = RaiseInPopup(
        machine, {{notReady, "axr"}, {notReady, "R"}, {notReady, "Ai"}, {notReady, "I"}},
        &statusAfter);
    ASSERT_EQ(outcomes.size(), 4u);
    EXPECT_EQ(outcomes[0].answer, 1);
    EXPECT_EQ(outcomes[1].answer, 1);
    EXPECT_EQ(outcomes[2].answer, 0);
    EXPECT_EQ(outcomes[3].answer, 0);
    EXPECT_EQ(outcomes[0].after.cx, 0x1234) << "registers other than AL are kept";
    EXPECT_EQ(outcomes[0].after.ax.High(), 0x38);
    // Two tones for each line, one more for the x; none for the refused A.
    EXPECT_EQ(machine.ToneLengths(), std::vector<uint32_t>(9, 60));
    EXPECT_EQ(statusAfter.text, "Kestrelon - Press <Alt> <F10> for help");
}

TEST(CriticalErrorHandler, ComposesLinesThatFitTheMessageBuffer) {
    // The three-choice form is never shown during a pop-up; its long lines are cut in the
    // device text first, then in the error text, never in the prompt.
    const std::string full = ComposeCriticalLine({0x07, "C"}, CriticalChoices::RetryAbortIgnore);
    EXPECT_EQ(full.size(), 79u);
    EXPECT_EQ(full,
              "Unkown Media Type Error on Drive : Press R to Retry, A to Abort, or I to Ignore");
    const std::string device =
        ComposeCriticalLine({0x05, "LPT1"}, CriticalChoices::RetryAbortIgnore);
    EXPECT_EQ(device,
              "Request Structure Length Error LP: Press R to Retry, A to Abort, or I to Ignore");
    EXPECT_EQ(ComposeCriticalLine({0x07, "ABCDEFGH"}, CriticalChoices::RetryAbortIgnore), full);
    EXPECT_EQ(ComposeCriticalLine({0x07, "ABCDEFGH"}, CriticalChoices::RetryIgnore),
              "Unkown Media Type Error on Drive ABCDEFGH: Press R to Retry or I to Ignore");
}

TEST(CriticalErrorHandler, AnswersRealDosFailuresOfThePopupWithoutEverAborting) {
    ResidentPc machine;
    machine.Install();
    std::filesystem::remove_all(machine.driveA.Path());
    const auto vectors = machine.Vectors();
    Registers changed;
    Registers printed;
    LineSeen notReady;
    LineSeen paperOut;
    machine.duringPopup = [&](Shell& shell) {
        Machine& m = shell.machine;
        m.memory.WriteString(shell.Data(shell_data::kPath), "A:\\");
        changed = programs::DosCall(m, 0x3B, [&](Registers& cpu) {
            cpu.ds = shell.dataSegment;
            cpu.dx = shell_data::kPath;
        });
        printed = programs::DosCall(m, 0x40, [&](Registers& cpu) {
            cpu.bx = 4;  // standard printer
            cpu.cx = 1;
            cpu.ds = shell.dataSegment;
            cpu.dx = shell_data::kPath;
        });
    };
    machine.host.Do([&] { notReady = ReadMessageLine(machine.Page()); });
    machine.host.Keys(KeyOf('a'));
    machine.host.Keys(KeyOf('i'));
    machine.host.Do([&] { paperOut = ReadMessageLine(machine.Page()); });
    machine.host.Keys(KeyOf('i'));
    machine.Run(programs::Routine([&](Machine& m) {
        machine.Press(kCtrlIns);
        programs::KeyWaiting(m);
    }));
    EXPECT_EQ(notReady.text, TwoChoice("Not Ready Error on A"));
    EXPECT_EQ(notReady.column, 13);
    EXPECT_TRUE(changed.Carry()) << "Ignore fails the call";
    EXPECT_EQ(paperOut.text, TwoChoice("Printer Out of Paper PRN"));
    EXPECT_TRUE(printed.Carry());
    EXPECT_EQ(machine.popups, 1);
    EXPECT_EQ(machine.Vectors(), vectors) << "INT 24h is the program's own again";
}

// The execute-only run asks on the message line too, with R and I, and never at the cursor
// over its windows; Abort, which would end the run as if it had gone well, is not taken.
TEST(CriticalErrorHandler, TheExecuteOnlyRunAsksOnTheMessageLineWithoutAbort) {
    ResidentPc machine;
    std::filesystem::remove_all(machine.driveA.Path());
    const auto vectors = machine.Vectors();
    const ScanCodes f2 = shell_testing::Keystroke{0x3C}.Codes();
    const ScanCodes backspace = shell_testing::Keystroke{0x0E}.Codes();
    std::vector<LineSeen> lines;
    std::vector<std::string> windowRows;
    std::vector<std::string> pages;
    const auto look = [&] {
        lines.push_back(ReadMessageLine(machine.Page()));
        windowRows.push_back(machine.Page().Text(3, 38, 70));
        std::string page;
        for (int row = 0; row < 25; ++row) {
            page += machine.Page().Text(row) + "\n";
        }
        pages.push_back(page);
    };
    machine.host.Keys(f2);
    machine.host.Keys(backspace);
    machine.host.Text("a");
    machine.host.Keys(kEnterKey);
    machine.host.Do(look);
    machine.host.Text("a");  // not offered: the question stays
    machine.host.Do(look);
    machine.host.Text("r");  // the drive is still missing: asked again
    machine.host.Do(look);
    machine.host.Text("i");
    machine.host.Do(look);
    machine.host.Keys(kEscKey);
    machine.host.Keys(kEscKey);
    const ProgramExit exit = machine.Start("x");

    EXPECT_TRUE(machine.host.Done());
    EXPECT_EQ(exit, (ProgramExit{0, ExitKind::Normal}));
    ASSERT_EQ(lines.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].text, TwoChoice("Not Ready Error on A")) << i;
        EXPECT_EQ(lines[i].column, 13) << i;
    }
    EXPECT_EQ(lines[3].text, "Kestrelon - Press <Alt> <F10> for help");
    for (size_t i = 0; i < windowRows.size(); ++i) {
        EXPECT_EQ(windowRows[i], "║ Disk Free Space for: A        ║") << "the window as drawn";
        EXPECT_EQ(pages[i].find("Abort"), std::string::npos) << "nothing at the cursor";
        EXPECT_EQ(pages[i].find("Not ready"), std::string::npos);
    }
    EXPECT_EQ(machine.Vectors(), vectors) << "INT 24h is DOS's own again after the run";
}

}  // namespace
}  // namespace kestrelon::resident_testing
