// Copying a 1 GiB file that sits in the page cache: through Kestrelon's own copy path as the
// shell runs it (DOS open, create, the kernel's range copy in pieces, date and time, close and
// the name, on the modelled PC) against cp(1) on the same file, side by side in one run; and
// the same for a 5 GiB file that is all hole but a MiB at each end, which both copy sparse.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "commands/copy_file.h"
#include "commands/copy_progress.h"
#include "platform/dos/dos_kernel.h"
#include "platform/pc/pc.h"
#include "platform/services/shell_data.h"
#include "resident/shell.h"

namespace kestrelon {
namespace {

constexpr uint64_t kFileSize = uint64_t{1} << 30;
constexpr uint64_t kSparseSize = uint64_t{5} << 30;

// The source file, made once (and read once, so that it is in the page cache).
class Fixture {
  public:
    Fixture() {
        directory_ = std::filesystem::temp_directory_path() / "kestrelon-copy-bench";
        std::filesystem::remove_all(directory_);
        std::filesystem::create_directories(directory_);
        std::ofstream out(directory_ / "SOURCE.BIN", std::ios::binary);
        std::string block(1 << 20, '\0');
        for (size_t i = 0; i < block.size(); ++i) {
            block[i] = static_cast<char>(i * 131 + 7);
        }
        for (uint64_t written = 0; written < kFileSize; written += block.size()) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        std::ofstream sparse(directory_ / "SPARSE.BIN", std::ios::binary);
        sparse.write(block.data(), static_cast<std::streamsize>(block.size()));
        sparse.seekp(static_cast<std::streamoff>(kSparseSize - block.size()));
        sparse.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    ~Fixture() {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
    const std::filesystem::path& Directory() const { return directory_; }

  private:
    std::filesystem::path directory_;
};

Fixture& Files() {
    static Fixture fixture;
    return fixture;
}

class NoonClock : public WallClock {
  public:
    LocalDateTime Now() override { return LocalDateTime{2024, 2, 29, 12, 0, 0, 0}; }
};

void KestrelonCopy(benchmark::State& state, const char* source, uint64_t size) {
    const std::filesystem::path& directory = Files().Directory();
    NoonClock clock;
    DriveConfig drives;
    drives.roots['C'] = directory.string();
    drives.workingDirectory = directory.string();
    Pc pc(PcConfig{.drives = drives, .wallClock = &clock});
    pc.machine.EnableInterrupts();
    ArenaResult block = pc.DosKernel().AllocateMemory(shell_data::kFootprintParagraphs);
    if (!block.ok()) {
        state.SkipWithError("no memory for the shell");
        return;
    }
    Shell shell(pc.machine, block.value().segment);
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(directory / "TARGET.BIN");
        state.ResumeTiming();
        CopyProgress progress(shell, 1);
        CopyOutcome outcome = CopyOneFile(shell, source, "TARGET.BIN", progress, 1);
        if (!outcome.ok() || outcome.value() != CopyStatus::Copied) {
            state.SkipWithError("the copy failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void Cp(benchmark::State& state, const char* source, uint64_t size) {
    const std::filesystem::path& directory = Files().Directory();
    const std::string from = (directory / source).string();
    const std::string target = (directory / "CP.BIN").string();
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(target);
        state.ResumeTiming();
        pid_t child = fork();
        if (child == 0) {
            execlp("cp", "cp", from.c_str(), target.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("cp failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void BM_KestrelonCopy(benchmark::State& state) {
    KestrelonCopy(state, "SOURCE.BIN", kFileSize);
}
void BM_Cp(benchmark::State& state) {
    Cp(state, "SOURCE.BIN", kFileSize);
}
void BM_KestrelonCopySparse(benchmark::State& state) {
    KestrelonCopy(state, "SPARSE.BIN", kSparseSize);
}
void BM_CpSparse(benchmark::State& state) {
    Cp(state, "SPARSE.BIN", kSparseSize);
}

BENCHMARK(BM_KestrelonCopy)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_Cp)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_KestrelonCopySparse)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_CpSparse)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace
}  // namespace kestrelon
