// Drives and directories: the drive map and where the program starts, current directories,
// DOS's path limits, confinement to each drive's directory, drives that are not ready, and
// free space.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include "tests/dos/file_system_fixture.h"

namespace kestrelon::testing {
namespace {

namespace fs_ = std::filesystem;

class FileSystemDrivesTest : public ::testing::Test {
  protected:
    FileSystemDrivesTest() {
        root.MakeDirectories("Projects/kestrelon/src");
        root.Write("Projects/kestrelon/readme", "r");
        second.MakeDirectories("SUB");
    }
    DriveConfig TwoDrives(const fs_::path& workingDirectory) const {
        DriveConfig config = DriveOver(root.Path());
        config.roots['D'] = second.Path().string();
        config.workingDirectory = workingDirectory.string();
        return config;
    }
    ScratchDirectory root;
    ScratchDirectory second;
};

TEST_F(FileSystemDrivesTest, StartsInTheWorkingDirectoryThroughItsAliases) {
    FileSystem fs(TwoDrives(root / "Projects/kestrelon/src"));
    EXPECT_EQ(fs.CurrentDrive(), 2);
    EXPECT_EQ(fs.CurrentDirectory(0).value(), "PROJECTS\\KESTRE~1\\SRC");
    EXPECT_EQ(fs.CurrentDirectory(4).value(), "");
    EXPECT_EQ(fs.DosPathOf((root / "Projects/kestrelon").string()), "C:\\PROJECTS\\KESTRE~1");
    EXPECT_EQ(fs.HostPathOf("..\\README").value(), (root / "Projects/kestrelon/readme").string());
    EXPECT_EQ(fs.HostPathOf("\\").value(), root.Path().string());

    FileSystem onD(TwoDrives(second / "SUB"));
    EXPECT_EQ(onD.CurrentDrive(), 3);
    EXPECT_EQ(onD.CurrentDirectory(0).value(), "SUB");
}

TEST_F(FileSystemDrivesTest, ADirectoryBeyondDossReachBecomesADriveOfItsOwn) {
    std::string deep = "Projects";
    for (int i = 0; i < 8; ++i) {
        deep += "/level" + std::to_string(i);  // 8 more characters each: past 63
    }
    root.MakeDirectories(deep);
    FileSystem fs(TwoDrives(root / deep));
    EXPECT_EQ(fs.CurrentDrive(), 4) << "E:, the first letter free from D:";
    EXPECT_EQ(fs.CurrentDirectory(0).value(), "");
    EXPECT_EQ(fs.HostPathOf("E:\\").value(), (root / deep).string());
    EXPECT_EQ(fs.LastDrive(), 5);

    ScratchDirectory elsewhere;
    FileSystem started(DriveConfig{{{'C', root.Path().string()}}, elsewhere.Path().string(), {}});
    EXPECT_EQ(started.CurrentDrive(), 3) << "a working directory outside every drive";
    EXPECT_EQ(started.HostPathOf("D:\\").value(), elsewhere.Path().string());
}

TEST_F(FileSystemDrivesTest, DrivesAreSelectedAndInvalidOnesChangeNothing) {
    FileSystem fs(TwoDrives(root.Path()));
    EXPECT_TRUE(fs.IsValidDrive(2));
    EXPECT_TRUE(fs.IsValidDrive(3));
    EXPECT_FALSE(fs.IsValidDrive(0));
    EXPECT_FALSE(fs.IsValidDrive(26));
    fs.SelectDrive(0);
    EXPECT_EQ(fs.CurrentDrive(), 2);
    fs.SelectDrive(3);
    EXPECT_EQ(fs.CurrentDrive(), 3);
    EXPECT_EQ(fs.LastDrive(), 5);
    EXPECT_EQ(fs.CurrentDirectory(1).error(), DosError::InvalidDrive);
    EXPECT_EQ(fs.ChangeDirectory("A:\\").error(), DosError::InvalidDrive);
}

TEST_F(FileSystemDrivesTest, ChangeDirectoryFollowsDosRules) {
    FileSystem fs(TwoDrives(root.Path()));
    struct Step {
        const char* path;
        DosError error;
        const char* currentC;  // C:'s directory afterwards
    };
    const Step steps[] = {
        {"projects", DosError::None, "PROJECTS"},
        {"KESTRE~1\\SRC", DosError::None, "PROJECTS\\KESTRE~1\\SRC"},
        {"..\\..", DosError::None, "PROJECTS"},
        {"/Projects/kestrelon/", DosError::None, "PROJECTS\\KESTRE~1"},
        {"README", DosError::PathNotFound, "PROJECTS\\KESTRE~1"},  // a file
        {"NOWHERE", DosError::PathNotFound, "PROJECTS\\KESTRE~1"},
        {"\\..", DosError::PathNotFound, "PROJECTS\\KESTRE~1"},  // ".." at the root
        {"..\\..\\..", DosError::PathNotFound, "PROJECTS\\KESTRE~1"},
        {"", DosError::PathNotFound, "PROJECTS\\KESTRE~1"},
        {"D:SUB", DosError::None, "PROJECTS\\KESTRE~1"},  // D:'s directory, not C:'s
        {"C:\\", DosError::None, ""},
    };
    for (const Step& step : steps) {
        const DosResult<void> changed = fs.ChangeDirectory(step.path);
        EXPECT_EQ(changed.ok() ? DosError::None : changed.error().error, step.error) << step.path;
        EXPECT_EQ(fs.CurrentDirectory(3).value(), step.currentC) << step.path;
    }
    EXPECT_EQ(fs.CurrentDrive(), 2);
    EXPECT_EQ(fs.CurrentDirectory(4).value(), "SUB");
    fs.SelectDrive(3);
    EXPECT_EQ(fs.CurrentDirectory(0).value(), "SUB");
}

TEST_F(FileSystemDrivesTest, MakeAndRemoveDirectoryKeepDossRules) {
    FileSystem fs(TwoDrives(root.Path()));
    ASSERT_TRUE(fs.MakeDirectory("newdir").ok());
    EXPECT_TRUE(root.Exists("NEWDIR"));
    EXPECT_EQ(fs.MakeDirectory("NewDir").error(), DosError::AccessDenied);
    EXPECT_EQ(fs.MakeDirectory("PROJECTS").error(), DosError::AccessDenied);
    EXPECT_EQ(fs.MakeDirectory("NODIR\\X").error(), DosError::PathNotFound);

    EXPECT_EQ(fs.RemoveDirectory("PROJECTS").error(), DosError::AccessDenied) << "not empty";
    EXPECT_EQ(fs.RemoveDirectory("NODIR").error(), DosError::PathNotFound);
    EXPECT_EQ(fs.RemoveDirectory("PROJECTS\\KESTRE~1\\README").error(), DosError::PathNotFound);
    ASSERT_TRUE(fs.ChangeDirectory("PROJECTS\\KESTRE~1\\SRC").ok());
    EXPECT_EQ(fs.RemoveDirectory("C:\\PROJECTS\\KESTRE~1\\SRC").error(),
              DosError::RemoveCurrentDirectory);
    EXPECT_EQ(fs.RemoveDirectory("..\\SRC").error(), DosError::RemoveCurrentDirectory);
    EXPECT_EQ(fs.Rename("\\PROJECTS", "\\ELSEWHERE").error(), DosError::AccessDenied)
        << "a directory above the current one stays where it is";
    fs_::permissions(root / "NEWDIR", fs_::perms(0555));
    EXPECT_EQ(fs.RemoveDirectory("\\NEWDIR").error(), DosError::AccessDenied) << "read-only";
    fs_::permissions(root / "NEWDIR", fs_::perms(0755));
    ASSERT_TRUE(fs.RemoveDirectory("\\NEWDIR").ok());
    EXPECT_FALSE(root.Exists("NEWDIR"));
}

TEST_F(FileSystemDrivesTest, PathsDeeperThanDosAllowsAreNotFound) {
    // A directory text of 61 characters: "D1234567\" six times and "D123456".
    std::string fits;
    for (int i = 0; i < 6; ++i) {
        fits += "D1234567/";
    }
    fits += "D123456";
    root.MakeDirectories(fits + "/D2345678");
    root.Write(fits + "/F.TXT", "f");
    std::string dos = fits;
    std::replace(dos.begin(), dos.end(), '/', '\\');
    FileSystem fs(TwoDrives(root.Path()));
    ASSERT_TRUE(fs.ChangeDirectory("\\" + dos).ok());
    EXPECT_EQ(fs.CurrentDirectory(0).value().size(), 61u);
    EXPECT_EQ(ReadThrough(fs, "F.TXT"), "f");
    EXPECT_EQ(fs.ChangeDirectory("D2345678").error(), DosError::PathNotFound);
    EXPECT_EQ(fs.Search("D2345678\\*.*", 0x10).error(), DosError::PathNotFound);
    EXPECT_EQ(fs.MakeDirectory("D3").error(), DosError::PathNotFound);
    EXPECT_FALSE(root.Exists(fits + "/D3")) << "not left behind";
    EXPECT_TRUE(fs.MakeDirectory("D").ok()) << "63 characters still fit";
    EXPECT_EQ(fs.DosPathOf((root / fits / "D2345678").string()), std::nullopt);
}

TEST_F(FileSystemDrivesTest, PathsNeverLeaveTheDrivesDirectory) {
    second.Write("secret.txt", "secret");
    root.Write("inside.txt", "inside");
    fs_::create_symlink(second.Path(), root / "outdir");
    fs_::create_symlink(second / "secret.txt", root / "outfile");
    fs_::create_symlink("../" + second.Path().filename().string(), root / "climb");
    fs_::create_symlink("inside.txt", root / "inlink");
    fs_::create_symlink("Projects/kestrelon", root / "indir");
    FileSystem fs(DriveOver(root.Path()));
    EXPECT_EQ(Names(fs, "*.*", kEverything),
              (std::vector<std::string>{"INDIR", "INLINK", "INSIDE.TXT", "PROJECTS"}));
    EXPECT_EQ(ReadThrough(fs, "INLINK"), "inside");
    EXPECT_EQ(ReadThrough(fs, "INDIR\\README"), "r");
    for (const char* path : {"OUTFILE", "OUTDIR\\SECRET.TXT", "CLIMB\\SECRET.TXT",
                             "\\..\\"
                             "SECRET.TXT",
                             "..\\SECRET.TXT"}) {
        EXPECT_FALSE(fs.Open(path, OpenAccess::Read).ok()) << path;
        EXPECT_FALSE(fs.Create(path, 0).ok()) << path;
    }
    EXPECT_EQ(fs.ChangeDirectory("OUTDIR").error(), DosError::PathNotFound);
    EXPECT_EQ(fs.ChangeDirectory("CLIMB").error(), DosError::PathNotFound);
    EXPECT_EQ(fs.Search("OUTDIR\\*.*", 0).error(), DosError::PathNotFound);
    EXPECT_FALSE(fs.SetAttributes("OUTFILE", 0x21).ok());
    EXPECT_EQ(second.Read("secret.txt"), "secret");
    EXPECT_EQ(fs_::status(second / "secret.txt").permissions() & fs_::perms::owner_write,
              fs_::perms::owner_write);
}

TEST_F(FileSystemDrivesTest, AMissingDriveDirectoryIsNotReadyUntilItComesBack) {
    DriveConfig config = TwoDrives(root.Path());
    const fs_::path gone = second / "gone";
    config.roots['F'] = gone.string();
    FileSystem fs(config);
    EXPECT_TRUE(fs.IsValidDrive(5));
    const auto notReady = [](const DosFailure& failure, bool writing) {
        return failure.fault == DeviceFault{CriticalCode::NotReady, 5, writing};
    };
    EXPECT_TRUE(notReady(fs.Search("F:\\*.*", 0x16).error(), false));
    EXPECT_TRUE(notReady(fs.Open("F:\\A.TXT", OpenAccess::Read).error(), false));
    EXPECT_TRUE(notReady(fs.Create("F:\\A.TXT", 0).error(), true));
    EXPECT_TRUE(notReady(fs.ChangeDirectory("F:\\").error(), false));
    EXPECT_TRUE(notReady(fs.FreeSpace(6).error(), false));
    EXPECT_TRUE(notReady(fs.Delete("F:\\A.TXT").error(), true));
    fs.SelectDrive(5);
    EXPECT_EQ(fs.CurrentDrive(), 5);
    EXPECT_EQ(fs.CurrentDirectory(0).value(), "");
    // Retry after the medium is back: the same call succeeds.
    fs_::create_directories(gone);
    EXPECT_TRUE(fs.Create("F:\\A.TXT", 0).ok());
}

TEST_F(FileSystemDrivesTest, FreeSpaceGivesTheRealSizesInClusters) {
    FileSystem fs(TwoDrives(root.Path()));
    struct statvfs host {};
    ASSERT_EQ(statvfs(root.Path().c_str(), &host), 0);
    const DiskSpace space = fs.FreeSpace(3).value();
    EXPECT_EQ(space.bytesPerSector, 512u);
    EXPECT_GE(space.sectorsPerCluster, 1u);
    const uint64_t cluster = space.bytesPerSector * space.sectorsPerCluster;
    EXPECT_EQ(space.totalClusters * cluster, uint64_t{host.f_blocks} * host.f_frsize);
    // Free space moves while the test runs; a cluster's worth of slack per 64 MiB.
    const uint64_t free = uint64_t{host.f_bavail} * host.f_frsize;
    EXPECT_NEAR(static_cast<double>(space.freeClusters * cluster), static_cast<double>(free),
                static_cast<double>(64ull << 20));
    EXPECT_EQ(fs.FreeSpace(0).value().totalClusters, space.totalClusters) << "0 = current";
    EXPECT_EQ(fs.FreeSpace(1).error(), DosError::InvalidDrive);
}

}  // namespace
}  // namespace kestrelon::testing
