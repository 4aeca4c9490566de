// A search of the DOS file back end over a directory (a snapshot of every entry with its alias,
// attributes, date and size) against a plain readdir + lstat loop over the same directory, at
// 1,000 and 10,000 entries, a third of them with long names that need aliases.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/dos/file_system.h"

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
        std::string pattern = std::filesystem::temp_directory_path() / "kestrelon-search-XXXXXX";
        std::filesystem::path path = mkdtemp(pattern.data());
        for (int64_t i = 0; i < count; ++i) {
            const std::string number = std::to_string(i);
            const std::string name =
                i % 3 == 0 ? "Long file name " + number + ".text" : "F" + number + ".DAT";
            std::ofstream(path / name) << number;
        }
        return paths_.emplace(count, path).first->second;
    }

  private:
    std::map<int64_t, std::filesystem::path> paths_;
};

Directories directories;

void PlainReaddirAndLstat(benchmark::State& state) {
    const std::filesystem::path& path = directories.Of(state.range(0));
    for (auto _ : state) {
        DIR* directory = opendir(path.c_str());
        const int fd = dirfd(directory);
        int64_t count = 0;
        while (const dirent* entry = readdir(directory)) {
            struct stat info {};
            fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW);
            count += info.st_size;
        }
        closedir(directory);
        benchmark::DoNotOptimize(count);
    }
    state.SetComplexityN(state.range(0));
}

void FileSystemSearch(benchmark::State& state) {
    const std::filesystem::path& path = directories.Of(state.range(0));
    DriveConfig config;
    config.roots['C'] = path.string();
    config.workingDirectory = path.string();
    FileSystem fs(config);
    for (auto _ : state) {
        DosResult<std::vector<FoundEntry>> found = fs.Search("C:\\*.*", 0x16);
        benchmark::DoNotOptimize(found.value().data());
    }
    state.SetComplexityN(state.range(0));
}

// A fresh FileSystem each time: the aliases are built from scratch.
void FileSystemFirstSearch(benchmark::State& state) {
    const std::filesystem::path& path = directories.Of(state.range(0));
    DriveConfig config;
    config.roots['C'] = path.string();
    config.workingDirectory = path.string();
    for (auto _ : state) {
        FileSystem fs(config);
        DosResult<std::vector<FoundEntry>> found = fs.Search("C:\\*.*", 0x16);
        benchmark::DoNotOptimize(found.value().data());
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(PlainReaddirAndLstat)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(FileSystemSearch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(FileSystemFirstSearch)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

}  // namespace
}  // namespace kestrelon
