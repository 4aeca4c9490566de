// The walk's search (attribute bit 80h) and the kernel's pseudo file systems: a mounted proc
// is left out, a tmpfs beside it is not, and a drive that is /proc itself lists its files but
// none of its directories. The listing's own search shows them all.
#include <gtest/gtest.h>

#include <algorithm>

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

}  // namespace
}  // namespace kestrelon::testing
