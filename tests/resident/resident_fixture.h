// The modelled PC with its DOS over temporary drive directories, on which Kestrelon is started
// as DOS starts it, and a host that plays a script of keystrokes and pauses whenever the
// machine waits with nothing to do.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bios/bios_data_area.h"
#include "platform/busy_wait.h"
#include "platform/pc/pc.h"
#include "platform/services/program_name.h"
#include "resident/resident_state.h"
#include "resident/startup.h"
#include "tests/support/modelled_programs.h"
#include "tests/support/shell_test_pc.h"
#include "tests/support/temp_directory.h"

namespace kestrelon::resident_testing {

using ScanCodes = std::vector<uint8_t>;

inline const ScanCodes kCtrlIns = {ScanNumber(KeyScan::Ctrl), ScanNumber(KeyScan::Ins),
                                   ScanNumber(KeyScan::Ins) | kScanBreakBit,
                                   ScanNumber(KeyScan::Ctrl) | kScanBreakBit};
inline const ScanCodes kEscKey = {ScanNumber(KeyScan::Esc),
                                  ScanNumber(KeyScan::Esc) | kScanBreakBit};
inline const ScanCodes kEnterKey = {ScanNumber(KeyScan::Enter),
                                    ScanNumber(KeyScan::Enter) | kScanBreakBit};
inline const ScanCodes kCtrlBreak = {ScanNumber(KeyScan::Ctrl), ScanNumber(KeyScan::ScrollLock),
                                     ScanNumber(KeyScan::ScrollLock) | kScanBreakBit,
                                     ScanNumber(KeyScan::Ctrl) | kScanBreakBit};

inline ScanCodes KeyOf(char c) {
    return shell_testing::KeystrokeFor(c).Codes();
}

// The script ran out while the machine waited with no deadline.
struct OutOfScript {};

// Keystrokes and pauses, played one per wait that has no deadline; a wait with a deadline (a
// tone, a retrace) only moves the clock to it.
class ScriptHost : public MachineHost {
  public:
    explicit ScriptHost(Pc& pc) : pc_(pc) {}

    void Keys(ScanCodes codes) { steps_.push_back(Step{std::move(codes), 0, {}}); }
    void Text(std::string_view text) {
        for (char c : text) {
            Keys(KeyOf(c));
        }
    }
    void PauseTicks(uint64_t ticks) { steps_.push_back(Step{{}, ticks, {}}); }
    // Runs when the machine next waits: a look at the screen at that moment.
    void Do(std::function<void()> action) { steps_.push_back(Step{{}, 0, std::move(action)}); }
    bool Done() const { return steps_.empty(); }

    void WaitForEvent(Machine& machine, std::optional<Nanoseconds> deadline) override {
        if (deadline) {
            machine.AdvanceTo(*deadline);
            return;
        }
        if (steps_.empty()) {
            throw OutOfScript{};
        }
        Step step = std::move(steps_.front());
        steps_.pop_front();
        if (step.action) {
            step.action();
            return;
        }
        if (step.pauseTicks != 0) {
            machine.AdvanceTo(TickTime(machine.TicksDelivered() + step.pauseTicks));
            return;
        }
        pc_.Keyboard().PushScanCodes(step.codes);
    }

  private:
    struct Step {
        ScanCodes codes;
        uint64_t pauseTicks = 0;
        std::function<void()> action;
    };
    Pc& pc_;
    std::deque<Step> steps_;
};

// Temporary directories named after these tests.
class TempDirectory : public testing_support::TempDirectory {
  public:
    TempDirectory() : testing_support::TempDirectory("kestrelon-resident-") {}
};
using testing_support::FixedWallClock;

// A printer that reports each byte as refused for want of paper.
class PaperOutPrinter : public PrinterSink {
  public:
    PrinterStatus Write(uint8_t) override { return PrinterStatus::OutOfPaper; }
};

inline constexpr uint8_t kModeGraphics320 = 0x04;

class ResidentPc {
  public:
    explicit ResidentPc(Adapter adapter = Adapter::Colour)
        : pc(Config(adapter, driveA, driveC, clock, printer)), host(pc), dos(pc.DosKernel()) {
        pc.machine.SetHost(&host);
    }

    static PcConfig Config(Adapter adapter, const TempDirectory& a, const TempDirectory& c,
                           WallClock& wallClock, PrinterSink& lpt1) {
        DriveConfig drives;
        drives.roots['A'] = a.Path().string();
        drives.roots['C'] = c.Path().string();
        drives.workingDirectory = c.Path().string();
        PcConfig config;
        config.adapter = adapter;
        config.drives = drives;
        config.wallClock = &wallClock;
        config.printers[0] = &lpt1;
        return config;
    }

    // Starts a new copy of Kestrelon from the command line; returns how it ended.
    ProgramExit Start(std::string_view tail = "") {
        copies.push_back(std::make_unique<Kestrelon>(pc.machine));
        DosResult<ProgramExit> exit =
            dos.RunProgram(KestrelonProgram(*copies.back()), kProgramFileName, tail);
        EXPECT_TRUE(exit.ok());
        return exit.ok() ? exit.value() : ProgramExit{};
    }

    // The first copy, installed with the given tail, its pop-up body replaced by the probe
    // (a body that counts its runs and does what the test asks), and its start-up guard run
    // out.
    Resident& Install(std::string_view tail = "") {
        const ProgramExit exit = Start(tail);
        EXPECT_EQ(exit.kind, ExitKind::KeepResident);
        Resident& installed = *copies.front()->resident;
        installed.popupBody = [this](Shell& shell) {
            ++popups;
            if (duringPopup) {
                duringPopup(shell);
            }
        };
        WaitTicks(kStartGuardTicks);
        pc.Sound().ClearTones();
        return installed;
    }

    Resident& Installed() { return *copies.front()->resident; }
    Shell& InstalledShell() { return *copies.front()->shell; }

    // Runs a modelled program as the child of the command interpreter.
    ProgramExit Run(const ModelledProgram& program, std::string_view name = "PROGRAM.COM") {
        DosResult<ProgramExit> exit = dos.RunProgram(program, name, "");
        EXPECT_TRUE(exit.ok());
        return exit.ok() ? exit.value() : ProgramExit{};
    }

    // Lets timer ticks pass as a busy program does, with interrupts taken on the way.
    void WaitTicks(uint64_t ticks) {
        Machine& machine = pc.machine;
        const bool enabled = machine.InterruptsEnabled();
        machine.EnableInterrupts();
        machine.DeliverPendingInterrupts();
        machine.AdvanceTo(TickTime(machine.TicksDelivered() + ticks));
        machine.DeliverPendingInterrupts();
        machine.cpu.Set(Flag::Interrupt, enabled);
    }

    // Keys typed while the program runs: delivered at once through INT 9.
    void Press(const ScanCodes& codes) {
        pc.Keyboard().PushScanCodes(codes);
        pc.machine.DeliverPendingInterrupts();
    }

    std::array<uint8_t, 1024> Vectors() const {
        std::array<uint8_t, 1024> table{};
        pc.machine.memory.ReadBlock(FarPtr{0, 0}, table);
        return table;
    }

    // Tones of the speaker by length in milliseconds.
    std::vector<uint32_t> ToneLengths() {
        std::vector<uint32_t> lengths;
        for (const ToneRecord& tone : pc.Sound().Tones()) {
            lengths.push_back(tone.lengthMs);
        }
        return lengths;
    }

    // The BIOS cursor position of page 0.
    ScreenPos Cursor() const {
        return ScreenPos::FromWord(ReadBios16(pc.machine.memory, BiosField::CursorPositions));
    }

    screen_text::Page Page(uint16_t segment = kColourVideoSegment) const {
        return screen_text::Page{pc.machine.memory, segment};
    }

    static constexpr uint64_t kStartGuardTicks = 12;  // armed by the keep-resident call
    static constexpr uint32_t kActivationBeepMs = 30;
    static constexpr uint32_t kStartupBeepMs = 60;

    TempDirectory driveA;
    TempDirectory driveC;
    FixedWallClock clock;
    PaperOutPrinter printer;
    Pc pc;
    ScriptHost host;
    Dos& dos;
    std::vector<std::unique_ptr<Kestrelon>> copies;
    int popups = 0;
    std::function<void(Shell&)> duringPopup;
};

}  // namespace kestrelon::resident_testing
