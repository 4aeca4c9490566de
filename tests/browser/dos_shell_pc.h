// The shell on the modelled PC with its real DOS kernel: drives A:, C: and D: on temporary host
// directories, the shell's resident data in a block DOS allocated for it.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/dos/dos_kernel.h"
#include "platform/pc/pc.h"
#include "platform/services/shell_data.h"
#include "tests/support/shell_test_pc.h"
#include "tests/support/temp_directory.h"

namespace kestrelon::shell_testing {

// Temporary directories named after these tests.
class TempDirectory : public testing_support::TempDirectory {
  public:
    TempDirectory() : testing_support::TempDirectory("kestrelon-browser-") {}
};
using testing_support::FixedWallClock;

inline constexpr uint16_t kShellParagraphs = shell_data::kFootprintParagraphs;

class DosShellPc {
  public:
    DosShellPc()
        : pc(PcConfig{.drives = Drives(driveA, driveC, driveD), .wallClock = &clock}),
          keyboard(pc),
          dos(pc.DosKernel()) {
        pc.machine.SetHost(&keyboard);
        pc.machine.EnableInterrupts();
        ArenaResult block = dos.AllocateMemory(kShellParagraphs);
        EXPECT_TRUE(block.ok());
        shell = std::make_unique<Shell>(pc.machine, block.value().segment);
        shell->video.videoSegment = pc.Video().VideoSegment();
        shell->video.monoMode = kFlagClear;
    }

    static DriveConfig Drives(const TempDirectory& a, const TempDirectory& c,
                              const TempDirectory& d) {
        DriveConfig config;
        config.roots['A'] = a.Path().string();
        config.roots['C'] = c.Path().string();
        config.roots['D'] = d.Path().string();
        config.workingDirectory = c.Path().string();
        return config;
    }

    void MakeFile(const std::filesystem::path& path, std::string_view content = "") {
        std::ofstream(path, std::ios::binary) << content;
    }

    TempDirectory driveA;
    TempDirectory driveC;
    TempDirectory driveD;
    FixedWallClock clock;
    Pc pc;
    KeyboardHost keyboard;
    Dos& dos;
    std::unique_ptr<Shell> shell;
};

}  // namespace kestrelon::shell_testing
