// Listing a directory through DOS Find First / Find Next (INT 21h 4Eh/4Fh) against a plain
// readdir + lstat loop over the same directory, at 1,000 and 10,000 files; beside them the file
// back end's search alone, warm and from a fresh start.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "platform/dos/dos_kernel.h"
#include "platform/machine.h"

namespace kestrelon {
namespace {

// One populated directory per size, made once and removed at exit.
class Directories {
  public:
    ~Directories() {
        for (auto& [count, path] : paths_) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
    const std::filesystem::path& Of(int64_t count) {
        auto found = paths_.find(count);
        if (found != paths_.end()) {
            return found->second;
        }
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("kestrelon-bench-" + std::to_string(count));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        // A third of the names are long ones that need 8.3 aliases.
        for (int64_t i = 0; i < count; ++i) {
            const std::string number = std::to_string(i);
            const std::string name =
                i % 3 == 0 ? "Long file name " + number + ".text" : "F" + number + ".DAT";
            std::ofstream(path / name) << number;
        }
        // A directory at rest: its modification time is well in the past, as for a directory
        // nobody is writing to, so the back end may keep what it learned about it.
        std::filesystem::last_write_time(
            path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        // The back end trusts what it cached only for entries changed at least two seconds
        // ago (a coarse clock gives two changes in one tick the same time); files just made
        // would be read afresh on every listing.
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
        return paths_[count] = path;
    }

  private:
    std::map<int64_t, std::filesystem::path> paths_;
};

Directories directories;

void FindFirstFindNext(benchmark::State& state) {
    const std::filesystem::path& root = directories.Of(state.range(0));
    Machine machine;
    HostLocalClock clock;
    DriveConfig config;
    config.roots['C'] = root.string();
    config.workingDirectory = root.string();
    Dos dos(machine, config, clock);
    dos.Install();
    static constexpr FarPtr kPattern{0xD000, 0x0000};
    static constexpr FarPtr kDta{0xD000, 0x0100};
    machine.memory.WriteString(kPattern, "C:\\*.*");
    machine.cpu.ds = kDta.segment;
    machine.cpu.dx = kDta.offset;
    machine.cpu.ax = 0x1A00;
    machine.Interrupt(0x21);
    auto listAll = [&machine] {
        int64_t count = 0;
        machine.cpu.ds = kPattern.segment;
        machine.cpu.dx = kPattern.offset;
        machine.cpu.cx = 0x16;
        machine.cpu.ax = 0x4E00;
        machine.Interrupt(0x21);
        while (!machine.cpu.Carry()) {
            ++count;
            machine.cpu.ax = 0x4F00;
            machine.Interrupt(0x21);
        }
        return count;
    };
    listAll();  // the first listing also builds the directory's 8.3 aliases
    int64_t found = 0;
    for (auto _ : state) {
        found = listAll();
        benchmark::DoNotOptimize(found);
    }
    if (found != state.range(0)) {
        state.SkipWithError("the search did not return every file");
    }
    state.SetComplexityN(state.range(0));
    state.counters["entries"] = static_cast<double>(found);
}

// The file back end's snapshot alone, to tell its share of the time from the kernel's.
void BackEndSearch(benchmark::State& state) {
    const std::filesystem::path& root = directories.Of(state.range(0));
    DriveConfig config;
    config.roots['C'] = root.string();
    config.workingDirectory = root.string();
    FileSystem files(config);
    (void)files.Search("C:\\*.*", 0x16);  // builds the directory's 8.3 aliases
    size_t found = 0;
    for (auto _ : state) {
        DosResult<std::vector<FoundEntry>> entries = files.Search("C:\\*.*", 0x16);
        found = entries.ok() ? entries.value().size() : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetComplexityN(state.range(0));
    state.counters["entries"] = static_cast<double>(found);
}

// A fresh back end each time: the aliases and stored attributes are read from scratch, as at
// the first listing of a directory after start-up.
void BackEndFirstSearch(benchmark::State& state) {
    const std::filesystem::path& root = directories.Of(state.range(0));
    DriveConfig config;
    config.roots['C'] = root.string();
    config.workingDirectory = root.string();
    size_t found = 0;
    for (auto _ : state) {
        FileSystem files(config);
        DosResult<std::vector<FoundEntry>> entries = files.Search("C:\\*.*", 0x16);
        found = entries.ok() ? entries.value().size() : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetComplexityN(state.range(0));
    state.counters["entries"] = static_cast<double>(found);
}

void ReaddirLstat(benchmark::State& state) {
    const std::filesystem::path& root = directories.Of(state.range(0));
    int64_t found = 0;
    for (auto _ : state) {
        found = 0;
        DIR* directory = opendir(root.c_str());
        std::string path = root.string() + "/";
        size_t base = path.size();
        while (dirent* entry = readdir(directory)) {
            if (entry->d_name[0] == '.') {
                continue;
            }
            path.resize(base);
            path += entry->d_name;
            struct stat info {};
            if (lstat(path.c_str(), &info) == 0) {
                ++found;
            }
            benchmark::DoNotOptimize(info);
        }
        closedir(directory);
    }
    state.SetComplexityN(state.range(0));
    state.counters["entries"] = static_cast<double>(found);
}

BENCHMARK(FindFirstFindNext)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BackEndSearch)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BackEndFirstSearch)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(ReaddirLstat)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace
}  // namespace kestrelon
