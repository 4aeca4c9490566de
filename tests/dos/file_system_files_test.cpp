// Operations on files: open, create, delete, rename, attributes, and the open file itself, with
// DOS's protections kept where Linux would allow more.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cstring>

#include "tests/dos/file_system_fixture.h"
#include "tests/dos/file_system_mount.h"

namespace kestrelon::testing {
namespace {

namespace fs_ = std::filesystem;

std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string StoredAttributes(const fs_::path& path) {
    char value[64];
    const ssize_t length = getxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value);
    return length < 0 ? "<none>" : std::string(value, static_cast<size_t>(length));
}

mode_t Mode(const fs_::path& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

class FileSystemFilesTest : public ::testing::Test {
  protected:
    FileSystemFilesTest() {
        root.Write("keep.txt", "keep");
        root.Write("other.txt", "other");
        root.Write("locked.txt", "locked");
        fs_::permissions(root / "locked.txt", fs_::perms::owner_read | fs_::perms::group_read);
        root.MakeDirectories("SUB");
        second.Write("there.txt", "there");
        DriveConfig config = DriveOver(root.Path());
        config.roots['D'] = second.Path().string();
        fs = std::make_unique<FileSystem>(config);
    }
    ScratchDirectory root;
    ScratchDirectory second;
    std::unique_ptr<FileSystem> fs;
};

TEST_F(FileSystemFilesTest, DeleteKeepsDossProtections) {
    struct Case {
        const char* path;
        DosError error;
    };
    const Case cases[] = {
        {"LOCKED.TXT", DosError::AccessDenied},  // read-only, though Linux would unlink it
        {"SUB", DosError::AccessDenied},         // never a directory
        {"NONE.TXT", DosError::FileNotFound},   {"NODIR\\KEEP.TXT", DosError::PathNotFound},
        {"*.TXT", DosError::PathNotFound},  // wildcards only in searches
        {"C:\\", DosError::AccessDenied},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fs->Delete(c.path).error(), c.error) << c.path;
    }
    EXPECT_EQ(root.Read("locked.txt"), "locked");
    EXPECT_TRUE(root.Exists("SUB"));
    EXPECT_TRUE(root.Exists("keep.txt"));
    ASSERT_TRUE(fs->Delete("c:keep.TXT").ok());
    EXPECT_FALSE(root.Exists("keep.txt"));
}

TEST_F(FileSystemFilesTest, RenameNeverReplacesAndNeverCrossesDrives) {
    struct Case {
        const char* from;
        const char* to;
        DosError error;
    };
    const Case cases[] = {
        {"KEEP.TXT", "OTHER.TXT", DosError::AccessDenied},
        {"KEEP.TXT", "other.TXT", DosError::AccessDenied},  // in any case
        {"KEEP.TXT", "SUB", DosError::AccessDenied},
        {"KEEP.TXT", "D:\\THERE.TXT", DosError::NotSameDevice},
        {"KEEP.TXT", "D:\\NEW.TXT", DosError::NotSameDevice},
        {"NONE.TXT", "NEW.TXT", DosError::FileNotFound},
        {"KEEP.TXT", "NODIR\\NEW.TXT", DosError::PathNotFound},
        {"KEEP.TXT", "NEW?.TXT", DosError::PathNotFound},
        {"KEEP.TXT", "Q:\\NEW.TXT", DosError::InvalidDrive},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fs->Rename(c.from, c.to).error(), c.error) << c.from << " -> " << c.to;
    }
    EXPECT_EQ(root.Read("keep.txt"), "keep");
    EXPECT_EQ(root.Read("other.txt"), "other");
    EXPECT_EQ(second.Read("there.txt"), "there");
    EXPECT_FALSE(second.Exists("NEW.TXT"));
}

TEST_F(FileSystemFilesTest, RenameStoresTheNewNameAsDosDoes) {
    ASSERT_TRUE(fs->Rename("KEEP.TXT", "SUB\\moved.txt").ok());
    EXPECT_EQ(root.Read("SUB/MOVED.TXT"), "keep");
    EXPECT_EQ(Names(*fs, "SUB\\*.*", 0), std::vector<std::string>{"MOVED.TXT"});
    ASSERT_TRUE(fs->Rename("SUB\\MOVED.TXT", "SUB\\Moved.Txt").ok()) << "itself: nothing to do";
    EXPECT_EQ(root.Read("SUB/MOVED.TXT"), "keep");
    ASSERT_TRUE(fs->Rename("SUB", "Tools").ok());
    EXPECT_TRUE(root.Exists("TOOLS/MOVED.TXT"));
}

TEST_F(FileSystemFilesTest, CreateReachesAnExistingNameInAnyCaseAndStoresANewNameAsDosDoes) {
    {
        DosResult<HostFile> file = fs->Create("KEEP.TXT", 0);
        ASSERT_TRUE(file.ok());
        ASSERT_TRUE(file.value().Write(Bytes("new")).ok());
    }
    EXPECT_EQ(root.Read("keep.txt"), "new");
    EXPECT_FALSE(root.Exists("KEEP.TXT")) << "no case twin made";
    {
        DosResult<HostFile> file = fs->Create("SUB\\report.dra", 0);
        ASSERT_TRUE(file.ok());
    }
    EXPECT_TRUE(root.Exists("SUB/REPORT.DRA"));

    EXPECT_EQ(fs->Create("LOCKED.TXT", 0).error(), DosError::AccessDenied);
    EXPECT_EQ(root.Read("locked.txt"), "locked");
    EXPECT_EQ(fs->Create("SUB", 0).error(), DosError::AccessDenied);
    EXPECT_EQ(fs->Create("A<B.TXT", 0).error(), DosError::PathNotFound);
    EXPECT_EQ(fs->Create("NODIR\\A.TXT", 0).error(), DosError::PathNotFound);
    EXPECT_EQ(fs->Create("LABEL", 0x08).error(), DosError::AccessDenied);
}

TEST_F(FileSystemFilesTest, CreateNewRefusesEveryExistingName) {
    root.Write("A long name.txt", "long");
    for (const char* name : {"KEEP.TXT", "keep.txt", "ALONGN~1.TXT", "a long name.txt", "SUB"}) {
        EXPECT_EQ(fs->CreateNew(name, 0).error(), DosError::FileExists) << name;
    }
    EXPECT_EQ(root.Read("keep.txt"), "keep");
    EXPECT_EQ(root.Read("A long name.txt"), "long");
    DosResult<HostFile> file = fs->CreateNew("fresh.$$$", 0);
    ASSERT_TRUE(file.ok());
    EXPECT_TRUE(root.Exists("FRESH.$$$"));
    EXPECT_EQ(fs->CreateNew("FRESH.$$$", 0).error(), DosError::FileExists);
}

// Only names DOS can hold are made, upper-cased as DOS stores them. Every way of making a name
// refuses the same names, with the same codes, and leaves nothing behind.
TEST_F(FileSystemFilesTest, NewNamesAreValidDosNames) {
    struct Case {
        std::string name;
        DosError error;
    };
    const std::vector<Case> cases = {
        {"A B", DosError::PathNotFound},                // a blank
        {"trail ", DosError::PathNotFound},             // a trailing blank
        {" lead", DosError::PathNotFound},              // a leading blank
        {"A.B.C", DosError::PathNotFound},              // two dots
        {"VERYLONGNAME.HTML", DosError::PathNotFound},  // parts too long (not cut)
        {"NINECHARS", DosError::PathNotFound},          // nine characters
        {"\xe9t\xe9", DosError::PathNotFound},          // not ASCII
        {"caf\xc3\xa9", DosError::PathNotFound},        // UTF-8
        {"a+b", DosError::PathNotFound},                // a forbidden character
        {".EXT", DosError::PathNotFound},               // no name part
        {"CON", DosError::AccessDenied},                // a device's name
        {"lpt1.txt", DosError::AccessDenied},           // a device's, with an extension
    };
    const auto before = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs_::recursive_directory_iterator(root.Path())) {
            names.push_back(entry.path().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }();
    for (const Case& c : cases) {
        EXPECT_EQ(fs->Create(c.name, 0).error(), c.error) << "3Ch " << c.name;
        EXPECT_EQ(fs->CreateNew(c.name, 0).error(), c.error) << "5Bh " << c.name;
        EXPECT_EQ(fs->MakeDirectory(c.name).error(), c.error) << "39h " << c.name;
        EXPECT_EQ(fs->Rename("OTHER.TXT", "SUB\\" + c.name).error(), c.error) << "56h " << c.name;
    }
    std::vector<std::string> after;
    for (const auto& entry : fs_::recursive_directory_iterator(root.Path())) {
        after.push_back(entry.path().string());
    }
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);

    EXPECT_TRUE(fs->MakeDirectory("new.c").ok());
    EXPECT_EQ(fs->CreateNew("New.C", 0).error(), DosError::FileExists) << "the same DOS name";
    EXPECT_TRUE(fs->CreateNew("x.", 0).ok()) << "a trailing dot leaves the name";
    EXPECT_TRUE(fs->CreateNew("$$~1!.{}", 0).ok());
    EXPECT_TRUE(root.Exists("NEW.C"));
    EXPECT_TRUE(root.Exists("X"));
    EXPECT_TRUE(root.Exists("$$~1!.{}"));
}

TEST_F(FileSystemFilesTest, CreateReadOnlyGivesAWritableHandleOnAProtectedFile) {
    {
        DosResult<HostFile> file = fs->Create("FRESH.TXT", 0x01);
        ASSERT_TRUE(file.ok());
        EXPECT_EQ(file.value().Write(Bytes("abc")).value(), 3u);
    }
    EXPECT_EQ(root.Read("FRESH.TXT"), "abc");
    EXPECT_EQ(fs->GetAttributes("FRESH.TXT").value(), 0x21);
    EXPECT_EQ(fs->Delete("FRESH.TXT").error(), DosError::AccessDenied);
}

TEST_F(FileSystemFilesTest, OpenRefusesWhatDosWouldRefuse) {
    EXPECT_EQ(ReadThrough(*fs, "LOCKED.TXT"), "locked");
    EXPECT_EQ(fs->Open("LOCKED.TXT", OpenAccess::Write).error(), DosError::AccessDenied);
    EXPECT_EQ(fs->Open("LOCKED.TXT", OpenAccess::ReadWrite).error(), DosError::AccessDenied);
    EXPECT_EQ(fs->Open("SUB", OpenAccess::Read).error(), DosError::AccessDenied);
    EXPECT_EQ(fs->Open("NONE.TXT", OpenAccess::Read).error(), DosError::FileNotFound);
    EXPECT_EQ(fs->Open("NODIR\\NONE.TXT", OpenAccess::Read).error(), DosError::PathNotFound);
}

TEST_F(FileSystemFilesTest, AnOpenFileReadsWritesSeeksAndKeepsItsTimestamp) {
    DosResult<HostFile> opened = fs->Open("OTHER.TXT", OpenAccess::ReadWrite);
    ASSERT_TRUE(opened.ok());
    HostFile file = std::move(opened.value());
    EXPECT_EQ(file.Seek(0, SeekOrigin::End).value(), 5u);
    EXPECT_EQ(file.Write(Bytes("wise")).value(), 4u);
    EXPECT_EQ(file.Seek(-4, SeekOrigin::Current).value(), 5u);
    std::array<uint8_t, 16> buffer{};
    EXPECT_EQ(file.Read(buffer).value(), 4u);
    EXPECT_EQ(file.Seek(-3, SeekOrigin::Start).error(), DosError::InvalidFunction);
    ASSERT_TRUE(file.Seek(2, SeekOrigin::Start).ok());
    ASSERT_TRUE(file.Truncate().ok());
    EXPECT_EQ(file.Size(), 2u);
    const uint16_t time = (10 << 11) | (30 << 5) | 7;  // 10:30:14
    const uint16_t date = (30 << 9) | (7 << 5) | 4;    // 2010-07-04
    ASSERT_TRUE(file.SetTimestamp(time, date).ok());
    EXPECT_EQ(file.GetTimestamp().value(), std::make_pair(time, date));
    EXPECT_EQ(root.Read("other.txt"), "ot");

    DosResult<HostFile> reading = fs->Open("KEEP.TXT", OpenAccess::Read);
    EXPECT_EQ(reading.value().Write(Bytes("x")).error(), DosError::AccessDenied);
    DosResult<HostFile> writing = fs->Open("KEEP.TXT", OpenAccess::Write);
    EXPECT_EQ(writing.value().Read(buffer).error(), DosError::AccessDenied);
    HostFile moved = std::move(writing.value());
    EXPECT_EQ(writing.value().Read(buffer).error(), DosError::InvalidHandle);
}

TEST_F(FileSystemFilesTest, AttributesMapToModeBitsAndTheStoredAttribute) {
    EXPECT_EQ(fs->GetAttributes("KEEP.TXT").value(), 0x20);
    EXPECT_EQ(fs->GetAttributes("LOCKED.TXT").value(), 0x21);
    EXPECT_EQ(fs->GetAttributes("SUB").value(), 0x10);

    // Read-only clears every write bit; clearing it gives back what the umask allows.
    fs_::permissions(root / "keep.txt", fs_::perms(0666));
    ASSERT_TRUE(fs->SetAttributes("KEEP.TXT", 0x21).ok());
    EXPECT_EQ(Mode(root / "keep.txt"), 0444u);
    EXPECT_EQ(StoredAttributes(root / "keep.txt"), "<none>") << "nothing stored for the default";
    const mode_t mask = umask(022);
    ASSERT_TRUE(fs->SetAttributes("KEEP.TXT", 0x20).ok());
    umask(mask);
    EXPECT_EQ(Mode(root / "keep.txt"), 0644u);

    ASSERT_TRUE(fs->SetAttributes("KEEP.TXT", 0x02).ok());
    EXPECT_EQ(StoredAttributes(root / "keep.txt"), "0x2");
    EXPECT_EQ(fs->GetAttributes("KEEP.TXT").value(), 0x02);
    EXPECT_EQ(Names(*fs, "*.*", 0), (std::vector<std::string>{"LOCKED.TXT", "OTHER.TXT"}));

    // Hiding a read-only file works too, and leaves it read-only.
    ASSERT_TRUE(fs->SetAttributes("LOCKED.TXT", 0x27).ok());
    EXPECT_EQ(fs->GetAttributes("LOCKED.TXT").value(), 0x27);
    EXPECT_EQ(Mode(root / "locked.txt") & 0222, 0u);

    ASSERT_TRUE(fs->SetAttributes("SUB", 0x12).ok());
    EXPECT_EQ(fs->GetAttributes("SUB").value(), 0x12);

    EXPECT_EQ(fs->SetAttributes("SUB", 0x02).error(), DosError::AccessDenied);
    EXPECT_EQ(fs->SetAttributes("OTHER.TXT", 0x10).error(), DosError::AccessDenied);
    EXPECT_EQ(fs->SetAttributes("OTHER.TXT", 0x08).error(), DosError::AccessDenied);
    EXPECT_EQ(fs->SetAttributes("NONE.TXT", 0x20).error(), DosError::FileNotFound);
}

TEST_F(FileSystemFilesTest, StoredAttributesInTheFormsOthersWrite) {
    struct Case {
        std::string stored;
        int attributes;
    };
    const Case cases[] = {
        {"0x22", 0x22},
        {"0X4", 0x04},
        {std::string("0x20\0\0\x04\0\x04\0\0\0", 12), 0x20},  // the text, then a binary record
        {"0x31", 0x20},  // read-only comes from the mode, directory from the type
        {"garbage", 0x20},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(setxattr((root / "other.txt").c_str(), "user.DOSATTRIB", c.stored.data(),
                           c.stored.size(), 0),
                  0);
        EXPECT_EQ(fs->GetAttributes("OTHER.TXT").value(), c.attributes) << c.stored;
    }
}

TEST(FileSystemDotNames, ADotNameStaysHidden) {
    ScratchDirectory root;
    root.Write(".profile", "");
    FileSystem fs(DriveOver(root.Path()));
    EXPECT_EQ(fs.GetAttributes("PROFIL~1").value(), 0x22);
    EXPECT_EQ(fs.SetAttributes("PROFIL~1", 0x20).error(), DosError::AccessDenied);
    EXPECT_TRUE(fs.SetAttributes("PROFIL~1", 0x23).ok());
    EXPECT_EQ(fs.GetAttributes("PROFIL~1").value(), 0x23);
}

TEST(FileSystemRefusals, AFileSystemWithoutExtendedAttributesRefusesToStoreThem) {
    ScratchDirectory root;
    root.MakeDirectories("ram");
    PrivateMount mount(root / "ram", "ramfs");
    if (!mount.Mounted()) {
        GTEST_SKIP() << mount.Why();
    }
    root.Write("ram/file.txt", "x");
    DriveConfig config = DriveOver(root / "ram");
    FileSystem fs(config);
    EXPECT_EQ(fs.SetAttributes("FILE.TXT", 0x22).error(), DosError::AccessDenied);
    EXPECT_EQ(fs.GetAttributes("FILE.TXT").value(), 0x20) << "nothing pretended";
    EXPECT_TRUE(fs.SetAttributes("FILE.TXT", 0x21).ok()) << "read-only needs no stored value";
    EXPECT_EQ(fs.GetAttributes("FILE.TXT").value(), 0x21);
}

TEST(FileSystemRefusals, AReadOnlyFileSystemIsWriteProtected) {
    ScratchDirectory root;
    root.MakeDirectories("disk");
    PrivateMount mount(root / "disk", "tmpfs");
    if (!mount.Mounted()) {
        GTEST_SKIP() << mount.Why();
    }
    root.Write("disk/file.txt", "data");
    ASSERT_TRUE(mount.MakeReadOnly());
    DriveConfig config = DriveOver(root.Path());
    config.roots['E'] = (root / "disk").string();
    FileSystem fs(config);
    const DeviceFault writeProtect{CriticalCode::WriteProtect, 4, true};
    EXPECT_EQ(fs.Create("E:\\NEW.TXT", 0).error().fault, writeProtect);
    EXPECT_EQ(fs.Create("E:\\FILE.TXT", 0).error().fault, writeProtect);
    EXPECT_EQ(fs.Delete("E:\\FILE.TXT").error().fault, writeProtect);
    EXPECT_EQ(fs.MakeDirectory("E:\\DIR").error().fault, writeProtect);
    EXPECT_EQ(fs.Rename("E:\\FILE.TXT", "E:\\B.TXT").error().fault, writeProtect);
    EXPECT_EQ(fs.Open("E:\\FILE.TXT", OpenAccess::Write).error().fault, writeProtect);
    EXPECT_EQ(ReadThrough(fs, "E:\\FILE.TXT"), "data");
}

}  // namespace
}  // namespace kestrelon::testing
