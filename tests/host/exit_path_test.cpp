// The directory left in, as the host path behind DOS's current directory, and its file.
#include "host/exit_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/dos/file_system_fixture.h"

namespace kestrelon {
namespace {

using testing::ScratchDirectory;

TEST(ExitPath, IsTheRealHostDirectoryBehindTheDosPath) {
    ScratchDirectory scratch;
    scratch.MakeDirectories("Long Directory Name/inner");
    const std::string root = std::filesystem::canonical(scratch.Path()).string();
    FileSystem files(DriveConfig{{{'C', "/"}, {'D', root}}, root, {}});

    files.SelectDrive(3);
    ASSERT_TRUE(files.ChangeDirectory("\\").ok());
    EXPECT_EQ(ExitHostPath(files), root);

    // The DOS path goes through the alias of the long name.
    const std::optional<std::string> alias = files.DosPathOf(root + "/Long Directory Name/inner");
    ASSERT_TRUE(alias) << root;
    ASSERT_TRUE(files.ChangeDirectory(*alias).ok()) << *alias;
    EXPECT_EQ(ExitHostPath(files), root + "/Long Directory Name/inner");
}

TEST(ExitPath, AGoneDirectoryGivesNoPath) {
    ScratchDirectory scratch;
    scratch.MakeDirectories("gone");
    const std::string root = std::filesystem::canonical(scratch.Path()).string();
    FileSystem files(DriveConfig{{{'D', root}}, root + "/gone", {}});
    ASSERT_EQ(files.CurrentDrive(), 3);
    std::filesystem::remove(scratch / "gone");
    EXPECT_FALSE(ExitHostPath(files));
}

TEST(ExitPath, TheFileHoldsExactlyThePath) {
    ScratchDirectory scratch;
    scratch.Write("where", "an older and longer path\n");
    const std::string file = (scratch / "where").string();
    EXPECT_TRUE(WriteExitPathFile(file, "/home/user/dir\nwith newline").ok());
    EXPECT_EQ(scratch.Read("where"), "/home/user/dir\nwith newline");
    const host::SysStatus missing = WriteExitPathFile((scratch / "none" / "where").string(), "/");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), ENOENT);
}

}  // namespace
}  // namespace kestrelon
