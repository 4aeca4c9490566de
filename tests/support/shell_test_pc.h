// A modelled PC for the shell's screen tests: the assembled Pc with its BIOS, a small stand-in
// for the DOS calls the screen code makes (current drive and directory, the time), the shell's
// state, and a keyboard host that types scripted keys as scan codes whenever the BIOS key
// buffer runs empty, so the real INT 9 and INT 16h make the key words.
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/bios/bios_data_area.h"
#include "platform/devices/scan_codes.h"
#include "platform/pc/pc.h"
#include "resident/shell.h"
#include "tests/support/screen_text.h"

namespace kestrelon::shell_testing {

// The script ran out while the shell still waited for a key.
struct OutOfKeys {};

// When a scripted key is typed: at the next wait for a key, or already while the program works
// and only looks whether a key is there.
enum class TypedWhen : uint8_t { ProgramWaits, ProgramWorks };

// One keystroke: the make and break codes, wrapped in Shift when asked and in a held Ctrl or
// Alt (held: its make code, 0 for none).
struct Keystroke {
    uint8_t make = 0;
    bool shifted = false;
    TypedWhen when = TypedWhen::ProgramWaits;
    uint8_t held = 0;

    std::vector<uint8_t> Codes() const {
        std::vector<uint8_t> codes;
        if (held != 0) {
            codes.push_back(held);
        }
        if (shifted) {
            codes.push_back(ScanNumber(KeyScan::LeftShift));
        }
        codes.push_back(make);
        codes.push_back(static_cast<uint8_t>(make | kScanBreakBit));
        if (shifted) {
            codes.push_back(static_cast<uint8_t>(ScanNumber(KeyScan::LeftShift) | kScanBreakBit));
        }
        if (held != 0) {
            codes.push_back(static_cast<uint8_t>(held | kScanBreakBit));
        }
        return codes;
    }
};

// The US layout's keys for the printable characters the tests type.
inline Keystroke KeystrokeFor(char c) {
    static const std::string_view kRow1 = "1234567890-=";  // 02h..0Dh
    static const std::string_view kRow1Shift = "!@#$%^&*()_+";
    static const std::string_view kRow2 = "qwertyuiop[]";  // 10h..1Bh
    static const std::string_view kRow3 = "asdfghjkl;'`";  // 1Eh..29h
    static const std::string_view kRow4 = "\\zxcvbnm,./";  // 2Bh..35h
    static const std::string_view kRow4Shift = "|       <>?";
    auto find = [c](std::string_view row, uint8_t first, bool shifted) -> std::optional<Keystroke> {
        size_t at = row.find(c);
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
        return Keystroke{static_cast<uint8_t>(first + at), shifted};
    };
    if (c == ' ') {
        return Keystroke{ScanNumber(KeyScan::Space), false};
    }
    if (c >= 'A' && c <= 'Z') {
        Keystroke k = KeystrokeFor(static_cast<char>(c - 'A' + 'a'));
        return Keystroke{k.make, true};
    }
    for (auto [row, first, shifted] :
         {std::tuple{kRow1, ScanNumber(KeyScan::Digit1), false},
          std::tuple{kRow1Shift, ScanNumber(KeyScan::Digit1), true},
          std::tuple{kRow2, ScanNumber(KeyScan::Q), false},
          std::tuple{kRow3, ScanNumber(KeyScan::A), false},
          std::tuple{kRow4, ScanNumber(KeyScan::Backslash), false},
          std::tuple{kRow4Shift, ScanNumber(KeyScan::Backslash), true}}) {
        if (auto k = find(row, first, shifted)) {
            return *k;
        }
    }
    if (c == ':') {
        return Keystroke{ScanNumber(KeyScan::Semicolon), true};
    }
    throw std::invalid_argument(std::string("no key for ") + c);
}

// Types scripted keystrokes when the modelled program waits and the BIOS buffer is empty;
// otherwise lets machine time run on to the deadline.
class KeyboardHost : public MachineHost {
  public:
    explicit KeyboardHost(Pc& pc) : pc_(pc) {}

    void Add(Keystroke key) { script_.push_back(key); }
    bool Done() const { return script_.empty(); }

    void WaitForEvent(Machine& machine, std::optional<Nanoseconds> deadline) override {
        bool bufferEmpty = ReadBios16(machine.memory, BiosField::KeyBufferHead) ==
                           ReadBios16(machine.memory, BiosField::KeyBufferTail);
        // A wait of no length: the program only looks for a key while it works.
        const bool looking = deadline && *deadline <= machine.Now();
        if (bufferEmpty && !script_.empty() &&
            (!looking || script_.front().when == TypedWhen::ProgramWorks) &&
            pc_.Keyboard().QueuedCount() == 0 && !pc_.Keyboard().HasLatchedCode()) {
            pc_.Keyboard().PushScanCodes(script_.front().Codes());
            script_.pop_front();
            return;
        }
        if (deadline) {
            machine.AdvanceTo(*deadline);
            return;
        }
        throw OutOfKeys{};
    }

  private:
    Pc& pc_;
    std::deque<Keystroke> script_;
};

// What the stand-in DOS answers.
struct DosStandIn {
    uint8_t drive = 2;      // C:
    std::string directory;  // without drive and leading backslash
    uint8_t hour = 13;
    uint8_t minute = 45;
    uint8_t second = 10;
    int timeCalls = 0;
};

inline constexpr FarPtr kDosStandInEntry{0xE000, 0x0000};
inline constexpr uint16_t kShellDataSegment = 0x9000;

// The PC and the shell, drawing on the colour or the monochrome adapter.
class ShellPc {
  public:
    explicit ShellPc(Adapter adapter = Adapter::Colour) : pc(ConfigFor(adapter)), keyboard(pc) {
        pc.machine.PlaceHandler(kDosStandInEntry, [this](Machine& m) { AnswerDos(m); });
        pc.machine.SetVector(0x21, kDosStandInEntry);
        pc.machine.SetHost(&keyboard);
        pc.machine.EnableInterrupts();
        shell = std::make_unique<Shell>(pc.machine, kShellDataSegment);
        shell->video.videoSegment = pc.Video().VideoSegment();
        if (adapter == Adapter::Colour) {
            shell->video.monoMode = kFlagClear;
            shell->video.cursorShape = kColourCursorShape;
        }
    }

    static PcConfig ConfigFor(Adapter adapter) {
        PcConfig config;
        config.adapter = adapter;
        return config;
    }

    screen_text::Page Page() const {
        return screen_text::Page{pc.machine.memory, shell->video.videoSegment};
    }

    Pc pc;
    KeyboardHost keyboard;
    DosStandIn dos;
    std::unique_ptr<Shell> shell;

  private:
    void AnswerDos(Machine& m) {
        Registers& cpu = m.cpu;
        switch (cpu.ax.High()) {
            case 0x19:
                cpu.ax.SetLow(dos.drive);
                break;
            case 0x47:
                m.memory.WriteString(FarPtr{cpu.ds, cpu.si}, dos.directory);
                cpu.SetCarry(false);
                break;
            case 0x2C:
                ++dos.timeCalls;
                cpu.cx = static_cast<uint16_t>(dos.hour << 8 | dos.minute);
                cpu.dx = static_cast<uint16_t>(dos.second << 8);
                break;
            default:
                break;
        }
    }
};

}  // namespace kestrelon::shell_testing

namespace kestrelon::shell_testing {

// Types a key script: characters as themselves, named keys in angle brackets (<Enter>, <Esc>,
// <BS>, <Tab>, <ShiftTab>, <Left>, <Right>, <Up>, <Down>, <F1>).
// Works with any test PC that has a scripted keyboard.
template <typename AnyPc>
void TypeKeys(AnyPc& pc, std::string_view script) {
    static const std::pair<std::string_view, Keystroke> kNamed[] = {
        {"Enter", {ScanNumber(KeyScan::Enter)}},        {"Esc", {ScanNumber(KeyScan::Esc)}},
        {"BS", {ScanNumber(KeyScan::Backspace)}},       {"Tab", {ScanNumber(KeyScan::Tab)}},
        {"ShiftTab", {ScanNumber(KeyScan::Tab), true}}, {"Left", {ScanNumber(KeyScan::Left)}},
        {"Right", {ScanNumber(KeyScan::Right)}},        {"Up", {ScanNumber(KeyScan::Up)}},
        {"Down", {ScanNumber(KeyScan::Down)}},          {"F1", {ScanNumber(KeyScan::F1)}},
        {"Space", {ScanNumber(KeyScan::Space)}},
    };
    for (size_t i = 0; i < script.size(); ++i) {
        if (script[i] != '<') {
            pc.keyboard.Add(KeystrokeFor(script[i]));
            continue;
        }
        size_t end = script.find('>', i);
        std::string_view name = script.substr(i + 1, end - i - 1);
        bool found = false;
        for (const auto& [keyName, stroke] : kNamed) {
            if (keyName == name) {
                pc.keyboard.Add(stroke);
                found = true;
            }
        }
        if (!found) {
            throw std::invalid_argument("no key named " + std::string(name));
        }
        i = end;
    }
}

}  // namespace kestrelon::shell_testing
