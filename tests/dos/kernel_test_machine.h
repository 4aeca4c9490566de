// A machine with the DOS kernel installed over real temporary directories, and stand-ins for the
// BIOS services DOS calls: INT 10h teletype output collected as text, INT 16h keys from a queue,
// INT 17h with a settable printer status.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/dos/dos_kernel.h"
#include "platform/dos/dos_layout.h"
#include "platform/machine.h"

namespace kestrelon::testing {

class FixedClock : public WallClock {
  public:
    LocalDateTime now{2024, 2, 29, 13, 45, 10, 50};
    LocalDateTime Now() override { return now; }
};

// No key left in the queue where a test expected one.
struct OutOfKeys {};

// A fresh directory under the system's temporary directory, removed afterwards.
class TemporaryDirectory {
  public:
    TemporaryDirectory() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("kestrelon-dos-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline constexpr FarPtr kFakeVideo{0xF000, 0x1000};
inline constexpr FarPtr kFakeKeyboard{0xF000, 0x1010};
inline constexpr FarPtr kFakePrinter{0xF000, 0x1020};
// Scratch memory for the tests' strings and buffers, outside the arena.
inline constexpr uint16_t kScratch = 0xD000;

class KernelTest : public ::testing::Test {
  protected:
    KernelTest() {
        std::filesystem::create_directories(driveD.Path());
        DriveConfig config;
        config.roots['C'] = driveC.Path().string();
        config.roots['D'] = driveD.Path().string();
        config.workingDirectory = driveC.Path().string();
        dos = std::make_unique<Dos>(machine, config, clock);
        machine.PlaceHandler(kFakeVideo, [this](Machine& m) {
            if (m.cpu.ax.High() == 0x0E) {
                screen += static_cast<char>(m.cpu.ax.Low());
            }
        });
        machine.PlaceHandler(kFakeKeyboard, [this](Machine& m) {
            ++keyboardCalls;
            if (m.cpu.ax.High() == 0x01) {
                m.cpu.Set(Flag::Zero, keys.empty());
                if (!keys.empty()) {
                    m.cpu.ax = keys.front();
                }
                return;
            }
            if (keys.empty()) {
                throw OutOfKeys{};
            }
            m.cpu.ax = keys.front();
            keys.pop_front();
        });
        machine.PlaceHandler(kFakePrinter, [this](Machine& m) {
            m.cpu.ax.SetHigh(printerStatus);
            if ((printerStatus & 0x29) == 0) {
                printed += static_cast<char>(m.cpu.ax.Low());
            }
        });
        machine.SetVector(0x10, kFakeVideo);
        machine.SetVector(0x16, kFakeKeyboard);
        machine.SetVector(0x17, kFakePrinter);
        dos->Install();
        machine.cpu.code = FarPtr{0x1234, 0x0100};
    }

    // INT 21h with AH (and AL) set; the other registers as the test left them.
    Registers& Call(uint16_t ax) {
        machine.cpu.ax = ax;
        machine.Interrupt(0x21);
        return machine.cpu;
    }
    // A function that takes a path at DS:DX.
    Registers& CallWithPath(uint16_t ax, std::string_view path, uint16_t cx = 0) {
        Put(FarPtr{kScratch, 0}, path);
        machine.cpu.ds = kScratch;
        machine.cpu.dx = 0;
        machine.cpu.cx = cx;
        return Call(ax);
    }
    void Put(FarPtr at, std::string_view text) { machine.memory.WriteString(at, text); }

    void TypeKeys(std::string_view text) {
        for (char c : text) {
            keys.push_back(static_cast<uint8_t>(c));
        }
    }

    std::filesystem::path MakeFile(std::string_view name, std::string_view content = "") {
        std::filesystem::path path = driveC.Path() / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    TemporaryDirectory driveC;
    TemporaryDirectory driveD;
    FixedClock clock;
    Machine machine;
    std::unique_ptr<Dos> dos;
    std::string screen;
    std::deque<uint16_t> keys;
    int keyboardCalls = 0;
    uint8_t printerStatus = 0x90;
    std::string printed;
};

}  // namespace kestrelon::testing
