// Drives and directories: the drive map and where the program starts, current directories,
// DOS's path limits, confinement to each drive's directory, drives that are not ready, and
// free space.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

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

// The drive's root is kept open between calls once its change time has settled, and each call
// still answers as the directory at the root's path does now.
TEST_F(FileSystemDrivesTest, AKeptRootAnswersAsTheDirectoryAtItsPathNow) {
    const std::vector<std::string> notReady{"<not ready>"};
    const std::vector<std::string> before{"OLD.TXT"};
    const std::vector<std::string> after{"NEW.TXT"};
    const auto renew = [&](const fs_::path& at) {
        fs_::create_directory(at);
        std::ofstream(at / "NEW.TXT") << "n";
    };
    struct Case {
        const char* name;  // of the root's directory, and what happens to it
        std::function<void(const fs_::path&)> change;
        std::function<std::vector<std::string>(const fs_::path&)> expected;
    };
    const std::vector<Case> cases = {
        {"unchanged", [](const fs_::path&) {}, [&](const fs_::path&) { return before; }},
        {"removed", [](const fs_::path& at) { fs_::remove_all(at); },
         [&](const fs_::path&) { return notReady; }},
        {"renewed",  // its inode free for the new directory to take
         [&](const fs_::path& at) {
             fs_::remove_all(at);
             renew(at);
         },
         [&](const fs_::path&) { return after; }},
        {"moved",
         [&](const fs_::path& at) {
             fs_::rename(at, at.string() + ".old");
             renew(at);
         },
         [&](const fs_::path&) { return after; }},
        {"file",
         [](const fs_::path& at) {
             fs_::remove_all(at);
             std::ofstream(at) << "f";
         },
         [&](const fs_::path&) { return notReady; }},
        {"link",  // the root's path a link, turned to another directory
         [&](const fs_::path& at) {
             renew(at.string() + ".new");
             fs_::remove(at);
             fs_::create_directory_symlink(at.filename().string() + ".new", at);
         },
         [&](const fs_::path&) { return after; }},
    };
    DriveConfig config = TwoDrives(root.Path());
    char letter = 'F';
    for (const Case& c : cases) {
        fs_::path at = second / c.name;
        if (std::string(c.name) == "link") {
            second.MakeDirectories("link.old");
            second.Write("link.old/OLD.TXT", "o");
            fs_::create_directory_symlink("link.old", at);
        } else {
            second.MakeDirectories(c.name);
            second.Write(std::string(c.name) + "/OLD.TXT", "o");
        }
        config.roots[letter++] = at.string();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));  // the roots' stamps settled
    FileSystem fs(config);
    const auto shown = [&](char drive) {
        const DosResult<std::vector<FoundEntry>> found =
            fs.Search(std::string(1, drive) + ":\\*.*", 0);
        if (!found.ok()) {
            return found.error().fault && found.error().fault->code == CriticalCode::NotReady
                       ? notReady
                       : std::vector<std::string>{"<error>"};
        }
        std::vector<std::string> names;
        for (const FoundEntry& entry : found.value()) {
            names.push_back(entry.name);
        }
        return names;
    };
    letter = 'F';
    for (const Case& c : cases) {
        EXPECT_EQ(shown(letter++), before) << c.name;
    }
    letter = 'F';
    for (const Case& c : cases) {
        const fs_::path at = second / c.name;
        c.change(at);
        EXPECT_EQ(shown(letter), c.expected(at)) << c.name;
        EXPECT_EQ(shown(letter), c.expected(at)) << c.name << ", asked again";
        ++letter;
    }
}

// A kept root made unreadable is not ready, as its open would be. Run as a user whom the
// permissions stop: as root, in a child process that takes the user nobody's identity.
TEST_F(FileSystemDrivesTest, AKeptRootMadeUnreadableIsNotReady) {
    constexpr uid_t kNobody = 65534;
    const bool privileged = geteuid() == 0;
    const fs_::path locked = second / "locked";
    second.MakeDirectories("locked");
    second.Write("locked/OLD.TXT", "o");
    if (privileged) {
        fs_::permissions(second.Path(), fs_::perms(0755));
        ASSERT_EQ(chown(locked.c_str(), kNobody, kNobody), 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));  // the root's stamps settled
    DriveConfig config = TwoDrives(root.Path());
    config.roots['F'] = locked.string();
    const auto lockedAfterReading = [&] {
        if (privileged &&
            (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            std::exit(2);
        }
        FileSystem fs(config);
        if (!fs.Search("F:\\*.*", 0).ok()) {
            std::exit(3);
        }
        fs_::permissions(locked, fs_::perms::none);
        const DosResult<std::vector<FoundEntry>> found = fs.Search("F:\\*.*", 0);
        const bool notReady = !found.ok() && found.error().fault &&
                              found.error().fault->code == CriticalCode::NotReady;
        std::exit(notReady ? 0 : 1);
    };
    EXPECT_EXIT(lockedAfterReading(), ::testing::ExitedWithCode(0), "");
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
