// The shell on the modelled PC with its real DOS kernel over a temporary drive C:, a wall
// clock the test sets that runs on with machine time, recording printers behind the LPT ports
// the test chooses, and a key script that can also let time run to the next wake-up.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "browser/directory_reading.h"
#include "browser/list_window.h"
#include "platform/dos/dos_kernel.h"
#include "platform/pc/pc.h"
#include "platform/services/shell_data.h"
#include "tests/support/recording_printer.h"
#include "tests/support/shell_test_pc.h"
#include "tests/support/temp_directory.h"

namespace kestrelon::shell_testing {

// The local time the test set, plus the machine time since it was set.
class MachineWallClock : public WallClock {
  public:
    void Attach(const Machine& machine) { machine_ = &machine; }
    void Set(LocalDateTime at) {
        base_ = at;
        setAt_ = machine_ != nullptr ? machine_->Now() : Nanoseconds{0};
    }
    LocalDateTime Now() override {
        using namespace std::chrono;
        const Nanoseconds elapsed = machine_ != nullptr ? machine_->Now() - setAt_ : Nanoseconds{0};
        const sys_days day =
            year_month_day{year{base_.year}, month{base_.month}, std::chrono::day{base_.day}};
        const auto since = duration_cast<milliseconds>(
            hours{base_.hour} + minutes{base_.minute} + seconds{base_.second} +
            milliseconds{base_.hundredths * 10} + elapsed);
        const sys_days today = day + floor<days>(since);
        const auto rest = since - floor<days>(since);
        const year_month_day date{today};
        const hh_mm_ss<milliseconds> time{rest};
        return LocalDateTime{static_cast<uint16_t>(static_cast<int>(date.year())),
                             static_cast<uint8_t>(static_cast<unsigned>(date.month())),
                             static_cast<uint8_t>(static_cast<unsigned>(date.day())),
                             static_cast<uint8_t>(time.hours().count()),
                             static_cast<uint8_t>(time.minutes().count()),
                             static_cast<uint8_t>(time.seconds().count()),
                             static_cast<uint8_t>(time.subseconds().count() / 10)};
    }

  private:
    const Machine* machine_ = nullptr;
    LocalDateTime base_{1984, 3, 9, 19, 5, 0, 0};
    Nanoseconds setAt_{0};
};

// Types the script's keys while the BIOS buffer is empty. A pause lets machine time run to the
// wait's wake-up (a key wait sleeps until the next minute begins); an action runs when the
// script reaches it, while the shell waits for the next key (not during a tone).
class ScriptedKeyboard : public MachineHost {
  public:
    explicit ScriptedKeyboard(Pc& pc) : pc_(pc) {}

    void Add(Keystroke key) { script_.push_back(Step{key, {}, false}); }
    void AddPause() { script_.push_back(Step{std::nullopt, {}, true}); }
    void AddAction(std::function<void()> action) {
        script_.push_back(Step{std::nullopt, std::move(action), false});
    }
    bool Done() const { return script_.empty(); }

    void WaitForEvent(Machine& machine, std::optional<Nanoseconds> deadline) override {
        const bool bufferEmpty = ReadBios16(machine.memory, BiosField::KeyBufferHead) ==
                                 ReadBios16(machine.memory, BiosField::KeyBufferTail);
        const bool keyboardIdle =
            pc_.Keyboard().QueuedCount() == 0 && !pc_.Keyboard().HasLatchedCode();
        // A wait of no length: the program only looks whether a key is there while it works.
        // The script moves on at real waits, but for a key typed while the program works.
        if (deadline && *deadline <= machine.Now()) {
            if (bufferEmpty && keyboardIdle && !script_.empty() && script_.front().key &&
                script_.front().key->when == TypedWhen::ProgramWorks) {
                pc_.Keyboard().PushScanCodes(script_.front().key->Codes());
                script_.pop_front();
            }
            return;
        }
        // Nothing is typed or looked at while a tone sounds: the program is not waiting for a key.
        if (pc_.Sound().Sounding()) {
            if (!deadline) {
                throw OutOfKeys{};
            }
            machine.AdvanceTo(*deadline);
            return;
        }
        while (bufferEmpty && keyboardIdle && !script_.empty() && script_.front().action) {
            std::function<void()> action = std::move(script_.front().action);
            script_.pop_front();
            action();
        }
        if (bufferEmpty && keyboardIdle && !script_.empty()) {
            Step& step = script_.front();
            if (step.key) {
                pc_.Keyboard().PushScanCodes(step.key->Codes());
                script_.pop_front();
                return;
            }
            if (step.pause && deadline) {
                script_.pop_front();
                machine.AdvanceTo(*deadline);
                return;
            }
        }
        if (deadline) {
            machine.AdvanceTo(*deadline);
            return;
        }
        throw OutOfKeys{};
    }

  private:
    struct Step {
        std::optional<Keystroke> key;
        std::function<void()> action;
        bool pause = false;
    };
    Pc& pc_;
    std::deque<Step> script_;
};

// Which LPT ports have a printer behind them.
struct PrinterSet {
    bool lpt1 = true;
    bool lpt2 = false;
    bool lpt3 = false;
};

class UtilityPc {
  public:
    explicit UtilityPc(Adapter adapter = Adapter::Colour, PrinterSet printers = {},
                       PrinterStatus printerAnswer = PrinterStatus::Ok)
        : lpt{testing_support::RecordingPrinter(printerAnswer),
              testing_support::RecordingPrinter(printerAnswer),
              testing_support::RecordingPrinter(printerAnswer)},
          pc(Config(adapter, printers)),
          keyboard(pc),
          dos(pc.DosKernel()) {
        clock.Attach(pc.machine);
        clock.Set(LocalDateTime{1984, 3, 9, 19, 5, 0, 0});
        pc.machine.SetHost(&keyboard);
        pc.machine.EnableInterrupts();
        ArenaResult block = dos.AllocateMemory(shell_data::kFootprintParagraphs);
        EXPECT_TRUE(block.ok());
        shell = std::make_unique<Shell>(pc.machine, block.value().segment);
        shell->video.videoSegment = pc.Video().VideoSegment();
        if (adapter == Adapter::Colour) {
            shell->video.monoMode = kFlagClear;
            shell->video.cursorShape = kColourCursorShape;
        }
    }

    void MakeFile(const std::string& name) {
        std::ofstream(driveC.Path() / name, std::ios::binary) << name;
    }
    // The directory's first page with the cursor bar, as the main loop shows it.
    void ShowList() {
        BuildSearchSpec(*shell);
        LoadEntries(*shell);
        RedrawPage(*shell);
        ShowCursorBar(*shell);
    }
    void Pause() { keyboard.AddPause(); }
    void Then(std::function<void()> action) { keyboard.AddAction(std::move(action)); }
    const std::vector<ToneRecord>& Tones() { return pc.Sound().Tones(); }
    size_t LongTones() {
        size_t count = 0;
        for (const ToneRecord& tone : Tones()) {
            count += tone.lengthMs >= 400 ? 1 : 0;
        }
        return count;
    }
    screen_text::Page Page() const {
        return screen_text::Page{pc.machine.memory, shell->video.videoSegment};
    }

    testing_support::TempDirectory driveC{"kestrelon-utility-"};
    MachineWallClock clock;
    std::array<testing_support::RecordingPrinter, 3> lpt;
    Pc pc;
    ScriptedKeyboard keyboard;
    Dos& dos;
    std::unique_ptr<Shell> shell;

  private:
    PcConfig Config(Adapter adapter, PrinterSet printers) {
        PcConfig config;
        config.adapter = adapter;
        config.wallClock = &clock;
        config.printers = {printers.lpt1 ? &lpt[0] : nullptr, printers.lpt2 ? &lpt[1] : nullptr,
                           printers.lpt3 ? &lpt[2] : nullptr};
        DriveConfig drives;
        drives.roots['C'] = driveC.Path().string();
        drives.workingDirectory = driveC.Path().string();
        config.drives = drives;
        return config;
    }
};

}  // namespace kestrelon::shell_testing
