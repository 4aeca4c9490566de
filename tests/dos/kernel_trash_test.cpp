// Function 41h with a trash set, over real directories: the file moves into the home trash or
// its mount's trash with its info file, names never clash, and what DOS refuses stays refused.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "platform/dos/dos_layout.h"
#include "platform/dos/host_trash.h"
#include "tests/dos/file_system_mount.h"
#include "tests/dos/kernel_test_machine.h"

namespace kestrelon::testing {
namespace {

namespace fs_ = std::filesystem;

constexpr FarPtr kDta{kScratch, 0x0400};

std::string Contents(const fs_::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

mode_t ModeOf(const fs_::path& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The info file as it must read, its DeletionDate checked to be now.
void ExpectInfo(const fs_::path& info, const std::string& encodedPath) {
    const std::string text = Contents(info);
    const std::string head = "[Trash Info]\nPath=" + encodedPath + "\nDeletionDate=";
    ASSERT_TRUE(text.starts_with(head)) << text;
    const std::string date = text.substr(head.size());
    std::tm parts{};
    std::istringstream in(date);
    in >> std::get_time(&parts, "%Y-%m-%dT%H:%M:%S");
    ASSERT_FALSE(in.fail()) << date;
    EXPECT_EQ(date.size(), 20U) << "YYYY-MM-DDThh:mm:ss and the newline: " << date;
    EXPECT_TRUE(date.ends_with('\n'));
    parts.tm_isdst = -1;
    EXPECT_LE(std::abs(std::difftime(std::mktime(&parts), std::time(nullptr))), 60.0)
        << "local time: " << date;
}

class KernelTrash : public KernelTest {
  protected:
    KernelTrash() { dos->Files().SetTrash(TrashConfig{trash.string()}); }

    Registers& Delete(std::string_view path) { return CallWithPath(0x4100, path); }

    // The 8.3 name of the only file of the current directory.
    std::string OnlyFileName() {
        machine.cpu.ds = kDta.segment;
        machine.cpu.dx = kDta.offset;
        Call(0x1A00);
        EXPECT_FALSE(CallWithPath(0x4E00, "*.*", 0x06).Carry());
        return machine.memory.ReadString(kDta + static_cast<uint16_t>(DtaField::Name), 13);
    }

    // The path a file of drive C: has in the info file: its real directory and its name.
    std::string RealPathOf(const std::string& name) {
        return fs_::canonical(driveC.Path()).string() + "/" + name;
    }

    TemporaryDirectory home;
    fs_::path trash = home.Path() / "data" / "Trash";
};

TEST_F(KernelTrash, MovesTheFileIntoTheHomeTrashMadeWithMode0700) {
    MakeFile("REPORT.TXT", "the report");
    ASSERT_FALSE(Delete("REPORT.TXT").Carry());

    EXPECT_FALSE(fs_::exists(driveC.Path() / "REPORT.TXT"));
    EXPECT_EQ(Contents(trash / "files" / "REPORT.TXT"), "the report");
    ExpectInfo(trash / "info" / "REPORT.TXT.trashinfo", RealPathOf("REPORT.TXT"));
    for (const fs_::path& made : {trash, trash / "files", trash / "info"}) {
        EXPECT_EQ(ModeOf(made), 0700) << made;
    }
    EXPECT_EQ(ModeOf(trash / "info" / "REPORT.TXT.trashinfo"), 0600);
}

TEST_F(KernelTrash, TakenNamesGetTheNextNumberAndLeaveNoInfoBehind) {
    // A name taken in info/ by an earlier deletion, and one taken in files/ alone (left there
    // by some other program): both give way to NAME.2.EXT, with nothing left over.
    MakeFile("NOTE.TXT", "first");
    ASSERT_FALSE(Delete("NOTE.TXT").Carry());
    MakeFile("NOTE.TXT", "second");
    ASSERT_FALSE(Delete("NOTE.TXT").Carry());
    std::ofstream(trash / "files" / "ODD.TXT") << "stray";
    MakeFile("ODD.TXT", "odd");
    ASSERT_FALSE(Delete("ODD.TXT").Carry());

    EXPECT_EQ(Contents(trash / "files" / "NOTE.TXT"), "first");
    EXPECT_EQ(Contents(trash / "files" / "NOTE.2.TXT"), "second");
    ExpectInfo(trash / "info" / "NOTE.2.TXT.trashinfo", RealPathOf("NOTE.TXT"));
    EXPECT_EQ(Contents(trash / "files" / "ODD.TXT"), "stray");
    EXPECT_EQ(Contents(trash / "files" / "ODD.2.TXT"), "odd");
    EXPECT_FALSE(fs_::exists(trash / "info" / "ODD.TXT.trashinfo"));
    ExpectInfo(trash / "info" / "ODD.2.TXT.trashinfo", RealPathOf("ODD.TXT"));
}

TEST_F(KernelTrash, HostileNamesAreEncodedAndLongOnesShortenedInTheTrash) {
    struct Case {
        std::string hostName;
        std::string encoded;
        std::string trashName;
    };
    const std::string longName = std::string(250, 'n') + ".txt";
    const Case cases[] = {
        {"a\nb\xff%c d.txt", "a%0Ab%FF%25c%20d.txt", "a\nb\xff%c d.txt"},
        {"caf\xc3\xa9#?", "caf%C3%A9%23%3F", "caf\xc3\xa9#?"},
        {longName, longName, std::string(241, 'n') + ".txt"},  // with .trashinfo: 255 bytes
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.encoded);
        const fs_::path file = MakeFile(row.hostName, "hostile");
        ASSERT_FALSE(Delete(OnlyFileName()).Carry());
        EXPECT_FALSE(fs_::exists(file));
        EXPECT_EQ(Contents(trash / "files" / row.trashName), "hostile");
        ExpectInfo(
            trash / "info" / (row.trashName + ".trashinfo"),
            host::EncodeTrashPath(fs_::canonical(driveC.Path()).string()) + "/" + row.encoded);
    }
}

TEST_F(KernelTrash, ReadOnlyFilesAreRefusedAndHiddenOrSystemOnesTrashed) {
    struct Case {
        const char* name;
        uint8_t attributes;
        bool trashed;
    };
    const Case cases[] = {
        {"PLAIN.TXT", 0x00, true},
        {"HIDDEN.TXT", 0x02, true},
        {"SYSTEM.TXT", 0x04, true},
        {"LOCKED.TXT", 0x01, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        MakeFile(row.name, row.name);
        ASSERT_FALSE(CallWithPath(0x4301, row.name, row.attributes).Carry());
        Registers& r = Delete(row.name);
        EXPECT_EQ(r.Carry(), !row.trashed);
        if (!row.trashed) {
            EXPECT_EQ(r.ax, 0x05) << "access denied, as without the trash";
        }
        EXPECT_EQ(fs_::exists(driveC.Path() / row.name), !row.trashed);
        EXPECT_EQ(fs_::exists(trash / "files" / row.name), row.trashed);
        EXPECT_EQ(fs_::exists(trash / "info" / (std::string(row.name) + ".trashinfo")),
                  row.trashed);
    }
}

TEST_F(KernelTrash, TemporaryFilesOfTheKernelAreRemovedNotTrashed) {
    dos->Files().SetTemporaryFiles(TemporaryFiles::Named);
    Put(FarPtr{kScratch, 0}, std::string("C:\\") + std::string(14, '\0'));
    machine.cpu.ds = kScratch;
    machine.cpu.dx = 0;
    machine.cpu.cx = 0;
    Registers& made = Call(0x5A00);
    ASSERT_FALSE(made.Carry());
    const std::string name = machine.memory.ReadString(FarPtr{kScratch, 0}, 80);
    machine.cpu.bx = made.ax;
    Call(0x3E00);
    ASSERT_TRUE(fs_::exists(driveC.Path() / "~DOS0001.TMP")) << name;

    ASSERT_FALSE(Delete(name).Carry());
    EXPECT_FALSE(fs_::exists(driveC.Path() / "~DOS0001.TMP"));
    EXPECT_FALSE(fs_::exists(trash / "files" / "~DOS0001.TMP"));
}

// A tmpfs of its own under C:\MNT: the file goes to the mount's trash with a relative path.
class KernelMountTrash : public KernelTrash {
  protected:
    static fs_::path Made(const fs_::path& directory) {
        fs_::create_directories(directory);
        return directory;
    }
    fs_::path Top() const { return driveC.Path() / "MNT"; }

    PrivateMount mount{Made(driveC.Path() / "MNT"), "tmpfs"};
};

TEST_F(KernelMountTrash, ChecksTheSharedTrashAndElseUsesTheUsersOwn) {
    if (!mount.Mounted()) {
        GTEST_SKIP() << mount.Why();
    }
    const std::string uid = std::to_string(getuid());
    enum class Shared : uint8_t {
        Missing,
        Sticky,
        StickyUidTaken,
        NotSticky,
        LinkToSticky,
        Blocked
    };
    struct Case {
        const char* what;
        Shared shared;
        std::string trashDirectory;  // below the top directory; empty: refused
    };
    const Case cases[] = {
        {"no .Trash", Shared::Missing, ".Trash-" + uid},
        {"a sticky .Trash", Shared::Sticky, ".Trash/" + uid},
        {"a sticky .Trash whose user directory is a file", Shared::StickyUidTaken, ".Trash-" + uid},
        {"a .Trash without the sticky bit", Shared::NotSticky, ".Trash-" + uid},
        {"a .Trash that is a link", Shared::LinkToSticky, ".Trash-" + uid},
        {"neither can be made", Shared::Blocked, ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        for (const fs_::directory_entry& entry : fs_::directory_iterator(Top())) {
            fs_::remove_all(entry.path());
        }
        fs_::create_directories(Top() / "SUB");
        std::ofstream(Top() / "SUB" / "FILE.TXT") << "on the mount";
        switch (row.shared) {
            case Shared::Missing:
                break;
            case Shared::Sticky:
            case Shared::StickyUidTaken:
                fs_::create_directory(Top() / ".Trash");
                fs_::permissions(Top() / ".Trash", static_cast<fs_::perms>(01777));
                if (row.shared == Shared::StickyUidTaken) {
                    std::ofstream(Top() / ".Trash" / uid) << "not a directory";
                }
                break;
            case Shared::NotSticky:
                fs_::create_directory(Top() / ".Trash");
                fs_::permissions(Top() / ".Trash", static_cast<fs_::perms>(0777));
                break;
            case Shared::LinkToSticky:
                fs_::create_directory(Top() / "elsewhere");
                fs_::permissions(Top() / "elsewhere", static_cast<fs_::perms>(01777));
                fs_::create_directory_symlink("elsewhere", Top() / ".Trash");
                break;
            case Shared::Blocked:
                std::ofstream(Top() / (".Trash-" + uid)) << "not a directory";
                break;
        }

        Registers& r = Delete("MNT\\SUB\\FILE.TXT");
        if (row.trashDirectory.empty()) {
            EXPECT_TRUE(r.Carry());
            EXPECT_EQ(r.ax, 0x05);
            EXPECT_EQ(Contents(Top() / "SUB" / "FILE.TXT"), "on the mount");
            EXPECT_FALSE(fs_::exists(trash)) << "never the home trash of another file system";
            continue;
        }
        ASSERT_FALSE(r.Carry());
        const fs_::path place = Top() / row.trashDirectory;
        EXPECT_FALSE(fs_::exists(Top() / "SUB" / "FILE.TXT"));
        EXPECT_EQ(Contents(place / "files" / "FILE.TXT"), "on the mount");
        ExpectInfo(place / "info" / "FILE.TXT.trashinfo", "SUB/FILE.TXT");
        EXPECT_EQ(ModeOf(place), 0700);
        EXPECT_FALSE(fs_::exists(trash));
        if (row.shared == Shared::LinkToSticky) {
            EXPECT_FALSE(fs_::exists(Top() / "elsewhere" / uid)) << "the link is not followed";
        }
    }
}

}  // namespace
}  // namespace kestrelon::testing
