// DOS paths from any bytes, parsed and resolved by the file back end over a real directory
// that holds hostile names and symbolic links out of it: no call crashes, and whatever a path
// reaches lies below the drive's directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/dos/file_system.h"
#include "platform/dos/host_dos_path.h"

namespace {

namespace fs = std::filesystem;

void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

struct Drive {
    fs::path base;
    fs::path root;
    kestrelon::FileSystem files;
};

fs::path MakeTree() {
    const fs::path base =
        fs::temp_directory_path() / ("kestrelon-path-fuzz-" + std::to_string(getpid()));
    const fs::path root = base / "drive";
    fs::create_directories(root / "sub" / "Deeper Long Dir");
    fs::create_directories(base / "outside");
    std::ofstream(base / "outside" / "secret") << "secret";
    for (const char* name :
         {"readme.txt", "README.TXT", "a b", "trail ", "A.B.C", ".hidden", "verylongname1.html",
          "verylongname2.html", "con", "caf\xc3\xa9", "bad\xff", "new\nline", "sub/file.txt"}) {
        std::ofstream(root / name) << name;
    }
    fs::create_symlink("../outside/secret", root / "up");
    fs::create_symlink((base / "outside").string(), root / "absolute");
    fs::create_symlink("sub", root / "inlink");
    fs::create_symlink("../../outside", root / "sub" / "climb");
    mkfifo((root / "fifo").c_str(), 0644);
    return base;
}

Drive& TheDrive() {
    static Drive drive = [] {
        const fs::path base = MakeTree();
        kestrelon::DriveConfig config;
        config.roots['C'] = (base / "drive").string();
        config.workingDirectory = (base / "drive").string();
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(
                fs::temp_directory_path() / ("kestrelon-path-fuzz-" + std::to_string(getpid())),
                ignored);
        });
        return Drive{base, base / "drive", kestrelon::FileSystem(config)};
    }();
    return drive;
}

bool Beneath(const fs::path& root, const std::string& path) {
    const std::string prefix = fs::canonical(root).string();
    return path == prefix || path.starts_with(prefix + "/");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Drive& drive = TheDrive();
    const std::string path(reinterpret_cast<const char*>(data), size);

    // The lexical parse: no step is "." or "..", or empty.
    if (const auto split = kestrelon::host::SplitDosPath(path); split.ok()) {
        const auto steps = kestrelon::host::ResolveSteps({}, split.value().components,
                                                         kestrelon::Wildcards::Allowed);
        if (steps.ok()) {
            for (const auto& step : steps.value()) {
                Check(!step.name.empty() && step.name != "." && step.name != "..");
            }
        }
    }

    // What the path reaches, through the real directories.
    if (const auto host = drive.files.HostPathOf(path); host.ok()) {
        std::error_code error;
        const fs::path real = fs::canonical(host.value(), error);
        Check(error || Beneath(drive.root, real.string()));
    }
    if (auto file = drive.files.Open(path, kestrelon::OpenAccess::Read); file.ok()) {
        uint8_t content[16] = {};
        const auto read = file.value().Read(content);
        Check(!read.ok() || std::string_view(reinterpret_cast<const char*>(content),
                                             read.value()) != "secret");  // the file outside
    }
    (void)drive.files.GetAttributes(path);
    (void)drive.files.Search(path, 0x16);
    (void)drive.files.ChangeDirectory(path);
    (void)drive.files.ChangeDirectory("C:\\");
    return 0;
}
