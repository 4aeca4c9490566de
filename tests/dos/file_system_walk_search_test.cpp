// The walk's searches (attribute bits 80h and 40h) and the kernel's pseudo file systems: a
// mounted proc is left out, a tmpfs beside it is not, and a drive that is /proc itself lists its
// files but none of its directories. The listing's own search shows them all. 40h returns every
// subdirectory besides the entries that match, each as it is when reached.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>

#include "tests/dos/file_system_fixture.h"
#include "tests/dos/file_system_mount.h"

namespace kestrelon::testing {
namespace {

constexpr uint8_t kWalk = kEverything | kSearchWithoutLinks;
constexpr uint8_t kDirectoryBit = 0x10;

bool AnyDirectory(FileSystem& fs, std::string_view pattern, uint8_t searchAttribute) {
    const DosResult<std::vector<FoundEntry>> found = fs.Search(pattern, searchAttribute);
    return found.ok() &&
           std::any_of(found.value().begin(), found.value().end(), [](const FoundEntry& entry) {
               return (entry.attributes & kDirectoryBit) != 0 && !entry.name.starts_with('.');
           });
}

TEST(WalkSearch, AMountedProcIsLeftOutAndATmpfsIsNot) {
    ScratchDirectory root;
    root.MakeDirectories("PROC");
    root.MakeDirectories("RAM");
    root.MakeDirectories("SUB");
    PrivateMount proc(root / "PROC", "proc");
    if (!proc.Mounted()) {
        GTEST_SKIP() << proc.Why();
    }
    PrivateMount ram(root / "RAM", "tmpfs");
    if (!ram.Mounted()) {
        GTEST_SKIP() << ram.Why();
    }
    root.Write("RAM/IN.TXT", "x");
    FileSystem fs(DriveOver(root.Path()));
    EXPECT_EQ(Names(fs, "C:\\*.*", kWalk), (std::vector<std::string>{"RAM", "SUB"}));
    EXPECT_EQ(Names(fs, "C:\\*.*", kEverything), (std::vector<std::string>{"PROC", "RAM", "SUB"}))
        << "the listing shows it";
    EXPECT_EQ(Names(fs, "C:\\RAM\\*.*", kWalk), (std::vector<std::string>{".", "..", "IN.TXT"}));
}

TEST(WalkSearch, ADriveThatIsProcListsItsFilesButNoDirectory) {
    DriveConfig config;
    config.roots['P'] = "/proc";
    config.workingDirectory = "/proc";
    FileSystem fs(config);
    ASSERT_TRUE(AnyDirectory(fs, "P:\\*.*", kEverything)) << "the process directories";
    EXPECT_FALSE(AnyDirectory(fs, "P:\\*.*", kWalk));
    EXPECT_EQ(Names(fs, "P:\\MEMINFO", kWalk), std::vector<std::string>{"MEMINFO"});
}

TEST(WalkSearch, EverySubdirectoryBesidesWhatMatchesAndNoLinkedDirectoryWhereAsked) {
    ScratchDirectory root;
    for (const char* name : {"ALPHA", "beta", "GAMMA/INNER", "TURNED"}) {
        root.MakeDirectories(name);
    }
    for (const char* name : {"FILE.TXT", "GAMMA/IN.TXT", ".hidden/X"}) {
        std::filesystem::create_directories((root / name).parent_path());
        root.Write(name, "x");
    }
    std::filesystem::create_directory_symlink("ALPHA", root / "TOALPHA");
    std::filesystem::create_symlink("FILE.TXT", root / "TOFILE");
    FileSystem fs(DriveOver(root.Path()));
    constexpr uint8_t kEvery = kEverything | kSearchEverySubdirectory;
    struct Case {
        const char* pattern;
        uint8_t searchAttribute;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"C:\\FILE.TXT",
         kEvery,
         {"ALPHA", "BETA", "FILE.TXT", "GAMMA", "HIDDEN~1", "TOALPHA", "TURNED"}},
        {"C:\\FILE.TXT",
         kEvery | kSearchWithoutLinks,
         {"ALPHA", "BETA", "FILE.TXT", "GAMMA", "HIDDEN~1", "TURNED"}},
        {"C:\\NONE.TXT", kEvery, {"ALPHA", "BETA", "GAMMA", "HIDDEN~1", "TOALPHA", "TURNED"}},
        {"C:\\TOOLONGNAME.TXT",
         kEvery,
         {"ALPHA", "BETA", "GAMMA", "HIDDEN~1", "TOALPHA", "TURNED"}},
        {"C:\\TO*",
         kEvery | kSearchWithoutLinks,
         {"ALPHA", "BETA", "GAMMA", "HIDDEN~1", "TOFILE", "TURNED"}},
        {"C:\\*.*",
         kEvery,
         {"ALPHA", "BETA", "FILE.TXT", "GAMMA", "HIDDEN~1", "TOALPHA", "TOFILE", "TURNED"}},
        {"C:\\GAMMA\\*.TXT", kEvery, {"IN.TXT", "INNER"}},              // no "." and ".."
        {"C:\\*.*", kSearchEverySubdirectory, {"FILE.TXT", "TOFILE"}},  // without 10h: files only
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Names(fs, c.pattern, c.searchAttribute), c.names)
            << c.pattern << " " << static_cast<int>(c.searchAttribute);
    }
    // A directory that became a file after the start is left out; its stat is the one now.
    DosResult<DirectorySearch> search = fs.StartSearch("C:\\NONE.TXT", kEvery);
    ASSERT_TRUE(search.ok());
    std::filesystem::remove(root / "TURNED");
    root.Write("TURNED", "now a file");
    std::vector<std::string> names;
    uint32_t position = 0;
    while (std::optional<FoundEntry> entry = fs.NextFound(search.value(), position)) {
        names.push_back(entry->name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ALPHA", "BETA", "GAMMA", "HIDDEN~1", "TOALPHA"}));
}

// The kept descriptors stay within half the process's limit: a walk of more directories than
// that reads every one of them, and again when it comes back, the least recently used let go.
TEST(WalkSearch, AWalkWiderThanTheProcesssDescriptorsReadsEveryDirectory) {
    constexpr int kDirectories = 100;
    ScratchDirectory root;
    for (int i = 0; i < kDirectories; ++i) {
        root.MakeDirectories("D" + std::to_string(i));
        root.Write("D" + std::to_string(i) + "/F" + std::to_string(i) + ".TXT", "f");
    }
    const auto walkTwice = [&] {
        rlimit few{};
        getrlimit(RLIMIT_NOFILE, &few);
        few.rlim_cur = 64;
        if (setrlimit(RLIMIT_NOFILE, &few) != 0) {
            std::exit(2);
        }
        FileSystem fs(DriveOver(root.Path()));
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < kDirectories; ++i) {
                const std::string n = std::to_string(i);
                if (Names(fs, "C:\\D" + n + "\\*.*", 0) !=
                    std::vector<std::string>{"F" + n + ".TXT"}) {
                    std::exit(1);
                }
            }
        }
        std::exit(0);
    };
    EXPECT_EXIT(walkTwice(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrelon::testing
