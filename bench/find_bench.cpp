// Find of one name across a generated tree of 2,000 directories and 20,000 files, against
// `find -name` on the same tree. The shell's Find runs as the user runs it: the window, the
// drive and file prompts typed as keys, the walk through DOS Find First / Find Next, the
// progress line and the closing prompt. Beside it, the walk alone (no screen), and the whole
// command with a fresh DOS kernel each time, so that every directory's 8.3 aliases are built
// again, as at the first Find after start-up.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "browser/find.h"
#include "platform/bios/bios_data_area.h"
#include "platform/pc/pc.h"
#include "platform/services/shell_data.h"
#include "resident/shell.h"

extern char** environ;

namespace kestrelon {
namespace {

namespace fs = std::filesystem;

constexpr int kTopDirectories = 40;
constexpr int kSubdirectories = 49;  // 40 + 40 x 49 = 2,000 directories
constexpr int kFilesPerDirectory = 10;
constexpr const char* kNeedle = "needle.txt";

// The tree, made once and removed at exit. A third of the names are long ones that need 8.3
// aliases; the one file searched for lies in the last directory of the walk.
class Tree {
  public:
    Tree() : root_(fs::temp_directory_path() / "kestrelon-find-bench") {
        fs::remove_all(root_);
        int directories = 0;
        int files = 0;
        for (int top = 0; top < kTopDirectories; ++top) {
            const fs::path upper = root_ / ("Top directory " + std::to_string(top));
            MakeDirectory(upper, directories, files);
            for (int sub = 0; sub < kSubdirectories; ++sub) {
                MakeDirectory(upper / ("S" + std::to_string(sub)), directories, files);
            }
        }
        std::ofstream(root_ / ("Top directory " + std::to_string(kTopDirectories - 1)) /
                      ("S" + std::to_string(kSubdirectories - 1)) / kNeedle)
            << "x";
        directories_ = directories;
        files_ = files + 1;
        // At rest: the back end keeps what it learned about entries changed two seconds ago.
        const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
        for (const auto& entry : fs::recursive_directory_iterator(root_)) {
            fs::last_write_time(entry.path(), past);
        }
        fs::last_write_time(root_, past);
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    }
    ~Tree() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    const fs::path& Root() const { return root_; }
    int Directories() const { return directories_; }
    int Files() const { return files_; }

  private:
    static void MakeDirectory(const fs::path& path, int& directories, int& files) {
        fs::create_directories(path);
        ++directories;
        for (int i = 0; i < kFilesPerDirectory; ++i) {
            const std::string number = std::to_string(i);
            std::ofstream(
                path / (i % 3 == 0 ? "Long file name " + number + ".text" : "F" + number + ".DAT"))
                << number;
            ++files;
        }
    }

    fs::path root_;
    int directories_ = 0;
    int files_ = 0;
};

Tree& TheTree() {
    static Tree tree;
    return tree;
}

// Types the keys of one Find when the program waits for a key; a look for a key while the
// search works finds none.
class FindKeys : public MachineHost {
  public:
    explicit FindKeys(Pc& pc) : pc_(pc) {}

    void TypeOneFind() {
        // Enter at "Drive?", the name and Enter, Enter at the closing prompt.
        codes_ = {{0x1C}, {0x31}, {0x12}, {0x12}, {0x20}, {0x26}, {0x12},
                  {0x34}, {0x14}, {0x2D}, {0x14}, {0x1C}, {0x1C}};
    }
    bool Done() const { return codes_.empty(); }

    void WaitForEvent(Machine& machine, std::optional<Nanoseconds> deadline) override {
        const bool looking = deadline && *deadline <= machine.Now();
        const bool bufferEmpty = ReadBios16(machine.memory, BiosField::KeyBufferHead) ==
                                 ReadBios16(machine.memory, BiosField::KeyBufferTail);
        if (!looking && bufferEmpty && !codes_.empty() && pc_.Keyboard().QueuedCount() == 0 &&
            !pc_.Keyboard().HasLatchedCode()) {
            const uint8_t make = codes_.front()[0];
            codes_.pop_front();
            const std::vector<uint8_t> stroke = {make, static_cast<uint8_t>(make | 0x80)};
            pc_.Keyboard().PushScanCodes(stroke);
            return;
        }
        if (deadline) {
            machine.AdvanceTo(*deadline);
        }
    }

  private:
    Pc& pc_;
    std::deque<std::vector<uint8_t>> codes_;
};

// The shell on a PC whose drive C: is the tree.
struct FindPc {
    FindPc() : pc(Config()), keys(pc) {
        pc.machine.SetHost(&keys);
        pc.machine.EnableInterrupts();
        Dos& dos = pc.DosKernel();
        const ArenaResult block = dos.AllocateMemory(shell_data::kFootprintParagraphs);
        shell = std::make_unique<Shell>(pc.machine, block.value().segment);
        shell->video.videoSegment = pc.Video().VideoSegment();
        shell->video.monoMode = kFlagClear;
    }
    static PcConfig Config() {
        PcConfig config;
        DriveConfig drives;
        drives.roots['C'] = TheTree().Root().string();
        drives.workingDirectory = TheTree().Root().string();
        config.drives = drives;
        return config;
    }
    // One Find from the P key's dispatch to the list redrawn; the files found.
    void RunFind(benchmark::State& state) {
        keys.TypeOneFind();
        FindCommand(*shell);
        if (!keys.Done()) {
            state.SkipWithError("Find did not take its keys");
        }
    }

    Pc pc;
    FindKeys keys;
    std::unique_ptr<Shell> shell;
};

void Counters(benchmark::State& state) {
    state.counters["directories"] = TheTree().Directories();
    state.counters["files"] = TheTree().Files();
}

void KestrelonFind(benchmark::State& state) {
    FindPc find;
    find.RunFind(state);  // the first Find builds every directory's aliases
    for (auto _ : state) {
        find.RunFind(state);
    }
    Counters(state);
}

void KestrelonFindFirstAfterStart(benchmark::State& state) {
    for (auto _ : state) {
        FindPc find;
        find.RunFind(state);
    }
    Counters(state);
}

void KestrelonWalkOnly(benchmark::State& state) {
    FindPc find;
    size_t found = 0;
    const DriveSearch search{
        [](std::string_view) { return WalkStep::Continue; },
        [&](std::string_view, std::string_view) {
            ++found;
            return WalkStep::Continue;
        },
    };
    SearchDrive(*find.shell, 'C', "NEEDLE  TXT", search);
    for (auto _ : state) {
        found = 0;
        SearchDrive(*find.shell, 'C', "NEEDLE  TXT", search);
    }
    if (found != 1) {
        state.SkipWithError("the walk did not find the file");
    }
    Counters(state);
}

void FindName(benchmark::State& state) {
    const std::string root = TheTree().Root().string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> words = {"find", root, "-name", kNeedle};
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawnp(&pid, "find", &actions, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("find did not start");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    Counters(state);
}

BENCHMARK(KestrelonFind)->Unit(benchmark::kMillisecond);
BENCHMARK(KestrelonFindFirstAfterStart)->Unit(benchmark::kMillisecond);
BENCHMARK(KestrelonWalkOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(FindName)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrelon
