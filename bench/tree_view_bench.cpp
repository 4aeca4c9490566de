// The Tree scan of a generated tree (2,000 directories, 20,000 files) through DOS Find First /
// Find Next, beside `du -s` and a plain openat/fstatat walk of the same tree; and the bytes the
// terminal receives for one View page redraw after PgDn.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "commands/tree_scan.h"
#include "commands/view_command.h"
#include "host/terminal_renderer.h"
#include "platform/dos/dos_kernel.h"
#include "platform/pc/pc.h"
#include "platform/services/shell_data.h"
#include "resident/shell.h"

namespace kestrelon {
namespace {

namespace fs = std::filesystem;

// 20 top directories of 9 of 10 directories (2,000 directories), 10 files in each.
class GeneratedTree {
  public:
    GeneratedTree() : root_(fs::temp_directory_path() / "kestrelon-bench-tree") {
        fs::remove_all(root_);
        for (int a = 0; a < 20; ++a) {
            const fs::path top = root_ / ("A" + std::to_string(a));
            Fill(top);
            for (int b = 0; b < 9; ++b) {
                const fs::path middle = top / ("B" + std::to_string(b));
                Fill(middle);
                for (int c = 0; c < 10; ++c) {
                    Fill(middle / ("C" + std::to_string(c)));
                }
            }
        }
        // At rest, as a tree is when Tree is asked of it: the back end keeps what it learned
        // about entries changed two seconds ago, and reads again those changed since.
        const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
        for (const auto& entry : fs::recursive_directory_iterator(root_)) {
            fs::last_write_time(entry.path(), past);
        }
        fs::last_write_time(root_, past);
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    }
    ~GeneratedTree() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    const fs::path& Root() const { return root_; }

  private:
    static void Fill(const fs::path& directory) {
        fs::create_directories(directory);
        for (int f = 0; f < 10; ++f) {
            std::ofstream(directory / ("F" + std::to_string(f) + ".DAT")) << std::string(100, 'x');
        }
    }
    fs::path root_;
};

GeneratedTree& Tree() {
    static GeneratedTree tree;
    return tree;
}

struct ShellOnDrive {
    explicit ShellOnDrive(const fs::path& root) : pc(Config(root)) {
        ArenaResult block = pc.DosKernel().AllocateMemory(shell_data::kFootprintParagraphs);
        shell = std::make_unique<Shell>(pc.machine, block.value().segment);
        shell->video.videoSegment = pc.Video().VideoSegment();
        shell->video.monoMode = kFlagClear;
    }
    static PcConfig Config(const fs::path& root) {
        DriveConfig drives;
        drives.roots['C'] = root.string();
        drives.workingDirectory = root.string();
        PcConfig config;
        config.drives = drives;
        return config;
    }
    Pc pc;
    std::unique_ptr<Shell> shell;
};

void BM_TreeScan(benchmark::State& state) {
    ShellOnDrive drive(Tree().Root());
    size_t records = 0;
    for (auto _ : state) {
        ScanTree(*drive.shell, {});
        records = drive.shell->tree.treeRecords.size();
    }
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_TreeScan)->Unit(benchmark::kMillisecond);

void BM_DuS(benchmark::State& state) {
    const std::string command = "du -s '" + Tree().Root().string() + "' >/dev/null";
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::system(command.c_str()));
    }
}
BENCHMARK(BM_DuS)->Unit(benchmark::kMillisecond);

// Every entry stat'ed without following links, directories entered: what the scan must do.
uint64_t Walk(int directory, uint64_t& directories) {
    uint64_t bytes = 0;
    DIR* stream = fdopendir(directory);
    if (stream == nullptr) {
        close(directory);
        return 0;
    }
    while (dirent* entry = readdir(stream)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        struct stat info {};
        if (fstatat(dirfd(stream), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            ++directories;
            int child = openat(dirfd(stream), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            if (child >= 0) {
                bytes += Walk(child, directories);
            }
        } else if (S_ISREG(info.st_mode)) {
            bytes += static_cast<uint64_t>(info.st_size);
        }
    }
    closedir(stream);
    return bytes;
}

void BM_OpenatWalk(benchmark::State& state) {
    uint64_t directories = 0;
    for (auto _ : state) {
        directories = 0;
        int root = open(Tree().Root().c_str(), O_RDONLY | O_DIRECTORY);
        benchmark::DoNotOptimize(Walk(root, directories));
    }
    state.counters["directories"] = static_cast<double>(directories);
}
BENCHMARK(BM_OpenatWalk)->Unit(benchmark::kMillisecond);

// The terminal bytes of one PgDn: the next page of a file of counting bytes drawn into the
// page, and the frame the renderer sends for the cells that changed.
void BM_ViewPageDownBytes(benchmark::State& state) {
    ShellOnDrive drive(fs::temp_directory_path());
    Shell& shell = *drive.shell;
    shell.video.attrWindow = 0x60;
    shell.video.attrNormal = 0x07;
    TerminalRenderer renderer(ColourSupport::Ansi16);
    DisplaySnapshot display;
    Memory& memory = drive.pc.machine.memory;
    ViewPage page;
    size_t bytes = 0;
    uint64_t frames = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < page.bytes.size(); ++i) {
            page.bytes[i] = static_cast<uint8_t>(page.viewPage * 7 + i);
        }
        page.count = page.bytes.size();
        DrawHexPage(shell, page);
        memory.ReadBlock(FarPtr{shell.video.videoSegment, 0}, display.page);
        bytes += renderer.Render(display, TerminalSize{}).size();
        ++frames;
        ++page.viewPage;
    }
    state.counters["bytes_per_pgdn"] = static_cast<double>(bytes) / static_cast<double>(frames);
}
BENCHMARK(BM_ViewPageDownBytes);

}  // namespace
}  // namespace kestrelon
