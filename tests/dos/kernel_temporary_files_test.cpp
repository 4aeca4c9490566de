// 5Ah temporary files over real directories, both ways the kernel makes them: with no name on the
// host where the file system allows (the host sees the file only once 56h or 6Eh names it), and
// under their DOS name where it does not.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "tests/dos/host_listing.h"
#include "tests/dos/kernel_test_machine.h"

namespace kestrelon::testing {
namespace {

namespace fs = std::filesystem;

constexpr FarPtr kSecondPath{kScratch, 0x0200};

class KernelTemporaryFiles : public KernelTest,
                             public ::testing::WithParamInterface<TemporaryFiles> {
  protected:
    KernelTemporaryFiles() { dos->Files().SetTemporaryFiles(GetParam()); }

    bool Unnamed() const { return GetParam() == TemporaryFiles::UnnamedWherePossible; }

    // 5Ah in `directory` with `content` written and the handle closed: the name DOS chose.
    std::string MakeTemporary(std::string_view directory, std::string_view content) {
        Registers& made = CallWithPath(0x5A00, directory);
        EXPECT_FALSE(made.Carry()) << made.ax;
        const uint16_t handle = made.ax;
        const std::string name = machine.memory.ReadString(FarPtr{kScratch, 0}, 127);
        Put(FarPtr{kScratch, 0x0400}, content);
        machine.cpu.bx = handle;
        machine.cpu.cx = static_cast<uint16_t>(content.size());
        machine.cpu.ds = kScratch;
        machine.cpu.dx = 0x0400;
        EXPECT_EQ(Call(0x4000).ax, content.size());
        machine.cpu.bx = handle;
        EXPECT_FALSE(Call(0x3E00).Carry());
        return name;
    }
    // 56h or 6Eh from `from` to `to`.
    Registers& TwoPaths(uint16_t ax, std::string_view from, std::string_view to) {
        Put(kSecondPath, to);
        machine.cpu.es = kSecondPath.segment;
        machine.cpu.di = kSecondPath.offset;
        return CallWithPath(ax, from);
    }
    std::vector<std::string> WhileUnnamed(std::vector<std::string> names,
                                          const std::string& hostName) const {
        if (!Unnamed()) {
            names.push_back(hostName);
            std::sort(names.begin(), names.end());
        }
        return names;
    }
};

TEST_P(KernelTemporaryFiles, MadeInTheDirectoryGivenAndNamedOnlyByRename) {
    fs::create_directories(driveC.Path() / "SUB");
    MakeFile("SUB/OTHER.TXT", "other");
    const std::string name = MakeTemporary("SUB\\", "data");
    EXPECT_EQ(name, "SUB\\~DOS0001.TMP");
    EXPECT_EQ(SortedHostNames(driveC.Path() / "SUB"), WhileUnnamed({"OTHER.TXT"}, "~DOS0001.TMP"))
        << "the file is there for the host only under a name of its own, if at all";

    // A name of another directory is no name of this file, and a taken name is never replaced.
    EXPECT_EQ(TwoPaths(0x5600, "~DOS0001.TMP", "NEW.TXT").ax, 0x02);
    Registers& taken = TwoPaths(0x5600, name, "SUB\\OTHER.TXT");
    EXPECT_TRUE(taken.Carry());
    EXPECT_EQ(taken.ax, 0x05);
    EXPECT_EQ(FileContent(driveC.Path() / "SUB/OTHER.TXT"), "other");

    EXPECT_FALSE(TwoPaths(0x5600, name, "sub\\new.txt").Carry());
    EXPECT_EQ(SortedHostNames(driveC.Path() / "SUB"),
              (std::vector<std::string>{"NEW.TXT", "OTHER.TXT"}));
    EXPECT_EQ(FileContent(driveC.Path() / "SUB/NEW.TXT"), "data");
    EXPECT_EQ(CallWithPath(0x4100, name).ax, 0x02) << "the temporary name is gone with it";

    // The names in use are skipped: a host file's and another temporary file's.
    MakeFile("~DOS0001.TMP", "host's own");
    EXPECT_EQ(MakeTemporary("C:", "a"), "C:~DOS0002.TMP");
    EXPECT_EQ(MakeTemporary("", "b"), "~DOS0003.TMP");
    EXPECT_EQ(FileContent(driveC.Path() / "~DOS0001.TMP"), "host's own");
}

// 6Eh puts a temporary file in another's place with the rules it has for every file: an existing,
// writable file of the same directory and drive, whose host permissions the new file takes.
TEST_P(KernelTemporaryFiles, ReplaceKeepsItsRules) {
    fs::create_directories(driveC.Path() / "SUB");
    const fs::path old = MakeFile("OLD.TXT", "old");
    fs::permissions(old, fs::perms(0640));
    MakeFile("SUB/OTHER.TXT", "other");
    std::ofstream(driveD.Path() / "X.TXT") << "on D:";
    const fs::path locked = MakeFile("LOCKED.TXT", "locked");
    fs::permissions(locked, fs::perms::owner_write, fs::perm_options::remove);
    const std::string name = MakeTemporary("C:\\", "new");
    struct Row {
        const char* to;
        uint16_t error;
    };
    for (Row row : {Row{"MISSING.TXT", 0x02}, Row{"LOCKED.TXT", 0x05}, Row{"SUB\\OTHER.TXT", 0x05},
                    Row{"D:\\X.TXT", 0x11}, Row{"SUB", 0x05}}) {
        Registers& r = TwoPaths(0x6E00, name, row.to);
        EXPECT_TRUE(r.Carry()) << row.to;
        EXPECT_EQ(r.ax, row.error) << row.to;
    }
    EXPECT_FALSE(TwoPaths(0x6E00, name, "old.txt").Carry());
    EXPECT_EQ(FileContent(old), "new");
    EXPECT_EQ(fs::status(old).permissions(), fs::perms(0640));
    EXPECT_EQ(SortedHostNames(driveC.Path()),
              (std::vector<std::string>{"LOCKED.TXT", "OLD.TXT", "SUB"}));
}

// A temporary file that is deleted, or never named before the kernel ends, leaves nothing.
TEST_P(KernelTemporaryFiles, DeletedOrLeftItLeavesNothing) {
    MakeFile("KEEP.TXT", "kept");
    const std::string deleted = MakeTemporary("", "one");
    EXPECT_FALSE(CallWithPath(0x4100, deleted).Carry());
    EXPECT_EQ(CallWithPath(0x4100, deleted).ax, 0x02);
    MakeTemporary("", "two");
    MakeTemporary("", "three");
    EXPECT_EQ(SortedHostNames(driveC.Path()).size(), Unnamed() ? 1u : 3u);
    dos.reset();
    EXPECT_EQ(SortedHostNames(driveC.Path()), (std::vector<std::string>{"KEEP.TXT"}));
}

INSTANTIATE_TEST_SUITE_P(Ways, KernelTemporaryFiles,
                         ::testing::Values(TemporaryFiles::UnnamedWherePossible,
                                           TemporaryFiles::Named),
                         [](const ::testing::TestParamInfo<TemporaryFiles>& way) {
                             return way.param == TemporaryFiles::Named ? std::string("Named")
                                                                       : std::string("Unnamed");
                         });

}  // namespace
}  // namespace kestrelon::testing
