// Directory searches: which entries each search attribute shows, the "." and ".." entries and
// the volume label, the values of an entry, and what is never listed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "tests/dos/file_system_fixture.h"

namespace kestrelon::testing {
namespace {

void StoreAttributes(const std::filesystem::path& path, const std::string& value) {
    ASSERT_EQ(setxattr(path.c_str(), "user.DOSATTRIB", value.data(), value.size(), 0), 0)
        << std::strerror(errno);
}

class FileSystemSearchTest : public ::testing::Test {
  protected:
    FileSystemSearchTest() {
        root.Write("plain.txt", "12345");
        root.Write("ro.txt", "");
        std::filesystem::permissions(root / "ro.txt", std::filesystem::perms::owner_read);
        root.Write(".hidden", "");
        root.Write("sys.bin", "");
        StoreAttributes(root / "sys.bin", "0x4");
        root.Write("stored.hid", "");
        StoreAttributes(root / "stored.hid", "0x22");
        root.MakeDirectories("subdir/deeper");
        root.Write("subdir/inner.txt", "");
    }
    FileSystem Make() {
        DriveConfig config = DriveOver(root.Path());
        config.labels['C'] = "MYVOLUMELAB";
        return FileSystem(config);
    }
    ScratchDirectory root;
};

TEST_F(FileSystemSearchTest, EachSearchAttributeShowsItsEntries) {
    FileSystem fs = Make();
    struct Case {
        uint8_t attribute;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {0x00, {"PLAIN.TXT", "RO.TXT"}},  // read-only and archive never restrict
        {0x01, {"PLAIN.TXT", "RO.TXT"}},
        {0x20, {"PLAIN.TXT", "RO.TXT"}},
        {0x02, {"HIDDEN~1", "PLAIN.TXT", "RO.TXT", "STORED.HID"}},
        {0x04, {"PLAIN.TXT", "RO.TXT", "SYS.BIN"}},
        {0x10, {"PLAIN.TXT", "RO.TXT", "SUBDIR"}},
        {0x08, {"MYVOLUME.LAB"}},  // the label alone
        {0x1F,
         {"MYVOLUME.LAB", "HIDDEN~1", "PLAIN.TXT", "RO.TXT", "STORED.HID", "SUBDIR", "SYS.BIN"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Names(fs, "C:\\*.*", c.attribute), c.names) << int{c.attribute};
    }
}

TEST_F(FileSystemSearchTest, EntriesCarryTheirAttributes) {
    FileSystem fs = Make();
    const DosResult<std::vector<FoundEntry>> found = fs.Search("*.*", 0x1F);
    ASSERT_TRUE(found.ok());
    std::map<std::string, int> attributes;
    for (const FoundEntry& entry : found.value()) {
        attributes[entry.name] = entry.attributes;
    }
    EXPECT_EQ(attributes, (std::map<std::string, int>{{"MYVOLUME.LAB", 0x08},
                                                      {"HIDDEN~1", 0x22},
                                                      {"PLAIN.TXT", 0x20},
                                                      {"RO.TXT", 0x21},
                                                      {"STORED.HID", 0x22},
                                                      {"SUBDIR", 0x10},
                                                      {"SYS.BIN", 0x04}}));
}

TEST_F(FileSystemSearchTest, DotEntriesComeFirstInASubdirectoryAndNeverInARoot) {
    FileSystem fs = Make();
    EXPECT_EQ(Names(fs, "SUBDIR\\*.*", 0x10),
              (std::vector<std::string>{".", "..", "DEEPER", "INNER.TXT"}));
    EXPECT_EQ(Names(fs, "SUBDIR\\*.*", 0x00), std::vector<std::string>{"INNER.TXT"});
    EXPECT_EQ(Names(fs, "SUBDIR\\*.TXT", 0x10), std::vector<std::string>{"INNER.TXT"});
    ASSERT_TRUE(fs.ChangeDirectory("SUBDIR\\DEEPER").ok());
    EXPECT_EQ(Names(fs, "*.*", 0x10), (std::vector<std::string>{".", ".."}));
    EXPECT_EQ(Names(fs, "\\*.*", 0x10),
              (std::vector<std::string>{"PLAIN.TXT", "RO.TXT", "SUBDIR"}));
}

TEST_F(FileSystemSearchTest, TheVolumeLabelShowsOnlyInTheRootOfALabelledDrive) {
    FileSystem labelled = Make();
    EXPECT_EQ(Names(labelled, "C:\\SUBDIR\\*.*", 0x08), std::vector<std::string>{"<error 18>"});
    EXPECT_EQ(Names(labelled, "C:\\SUBDIR\\*.*", 0x1F).front(), ".");
    FileSystem unlabelled(DriveOver(root.Path()));
    EXPECT_EQ(Names(unlabelled, "C:\\*.*", 0x08), std::vector<std::string>{"<error 18>"});
}

TEST_F(FileSystemSearchTest, FailedSearchesGiveDosErrors) {
    FileSystem fs = Make();
    EXPECT_EQ(fs.Search("*.XYZ", 0).error(), DosError::NoMoreFiles);
    EXPECT_EQ(fs.Search("NOSUCH.TXT", 0).error(), DosError::FileNotFound);
    EXPECT_EQ(fs.Search("NODIR\\*.*", 0).error(), DosError::PathNotFound);
    EXPECT_EQ(fs.Search("PLAIN.TXT\\*.*", 0).error(), DosError::PathNotFound);
    EXPECT_EQ(fs.Search("Q:\\*.*", 0).error(), DosError::InvalidDrive);
    EXPECT_EQ(fs.Search("A|B\\*.*", 0).error(), DosError::PathNotFound);
    EXPECT_EQ(Names(fs, "plain.txt", 0), std::vector<std::string>{"PLAIN.TXT"});
    EXPECT_EQ(Names(fs, "*.html", 0), std::vector<std::string>{"<error 18>"});
}

// Bit 80h keeps a walk of the tree from entering a directory through a link; a link to a file
// is a name of its directory like any other, as the listing shows it.
TEST_F(FileSystemSearchTest, WithoutLinksLeavesOutTheLinkedDirectoriesOnly) {
    ScratchDirectory outside;
    outside.Write("secret.txt", "secret");
    std::filesystem::create_symlink("plain.txt", root / "lfile");
    std::filesystem::create_symlink("subdir", root / "ldir");
    std::filesystem::create_symlink("subdir/inner.txt", root / "ldeep.txt");
    std::filesystem::create_symlink(outside / "secret.txt", root / "lout");
    std::filesystem::create_symlink(outside.Path(), root / "loutdir");
    std::filesystem::create_symlink("missing", root / "lgone");
    FileSystem fs = Make();
    EXPECT_EQ(Names(fs, "*.*", kEverything),
              (std::vector<std::string>{"HIDDEN~1", "LDEEP.TXT", "LDIR", "LFILE", "PLAIN.TXT",
                                        "RO.TXT", "STORED.HID", "SUBDIR", "SYS.BIN"}));
    EXPECT_EQ(Names(fs, "*.*", kEverything | kSearchWithoutLinks),
              (std::vector<std::string>{"HIDDEN~1", "LDEEP.TXT", "LFILE", "PLAIN.TXT", "RO.TXT",
                                        "STORED.HID", "SUBDIR", "SYS.BIN"}))
        << "links out of the drive and dangling ones stay left out";
    EXPECT_EQ(Names(fs, "L*.*", kSearchWithoutLinks),
              (std::vector<std::string>{"LDEEP.TXT", "LFILE"}));
    const DosResult<std::vector<FoundEntry>> linked = fs.Search("LFILE", kSearchWithoutLinks);
    ASSERT_TRUE(linked.ok());
    EXPECT_EQ(linked.value().at(0).size, 5u) << "the file's own size";
    EXPECT_EQ(fs.Search("LDIR", kEverything | kSearchWithoutLinks).error(), DosError::FileNotFound);
}

TEST(FileSystemSearch, DatesAndSizesAreClampedToWhatDosCanShow) {
    ScratchDirectory root;
    const auto at = [](int year, int month, int day, int hour, int minute, int second) {
        std::tm local{};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        local.tm_isdst = -1;
        return std::mktime(&local);
    };
    struct Case {
        const char* name;
        time_t modified;
        uint16_t time;
        uint16_t date;
    };
    const Case cases[] = {
        {"EARLY", at(1975, 6, 1, 12, 0, 0), 0x0000, 0x0021},  // 1980-01-01
        {"NORMAL", at(2024, 2, 29, 13, 45, 11), (13 << 11) | (45 << 5) | 5,
         (44 << 9) | (2 << 5) | 29},
        {"LATE", at(2150, 1, 1, 0, 0, 0), (23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31},
    };
    for (const Case& c : cases) {
        root.Write(c.name, "abc");
        const timespec times[2] = {{c.modified, 0}, {c.modified, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (root / c.name).c_str(), times, 0), 0);
    }
    root.Write("HUGE", "");
    std::filesystem::resize_file(root / "HUGE", 5ull << 30);  // sparse
    root.MakeDirectories("DIR");
    FileSystem fs(DriveOver(root.Path()));
    for (const Case& c : cases) {
        const DosResult<std::vector<FoundEntry>> found = fs.Search(c.name, 0);
        ASSERT_TRUE(found.ok()) << c.name;
        EXPECT_EQ(found.value()[0].time, c.time) << c.name;
        EXPECT_EQ(found.value()[0].date, c.date) << c.name;
        EXPECT_EQ(found.value()[0].size, 3u);
    }
    EXPECT_EQ(fs.Search("HUGE", 0).value()[0].size, 5ull << 30)
        << "the search keeps the real size; a DTA shows it clamped";
    EXPECT_EQ(fs.Search("DIR", 0x10).value()[0].size, 0u);
    DosResult<HostFile> huge = fs.Open("HUGE", OpenAccess::Read);
    ASSERT_TRUE(huge.ok());
    EXPECT_EQ(huge.value().Size(), 5ull << 30) << "files keep their real size";
}

TEST(FileSystemSearch, OnlyRegularFilesAndDirectoriesAreListedOrOpened) {
    ScratchDirectory root;
    root.Write("file", "");
    ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0644), 0);
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (root / "sock").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::filesystem::create_symlink("/dev/zero", root / "zero");
    std::filesystem::create_symlink("file", root / "link");
    FileSystem fs(DriveOver(root.Path()));
    EXPECT_EQ(Names(fs, "*.*", kEverything), (std::vector<std::string>{"FILE", "LINK"}));
    for (const char* name : {"FIFO", "SOCK", "ZERO"}) {
        EXPECT_FALSE(fs.Open(name, OpenAccess::Read).ok()) << name;
        EXPECT_FALSE(fs.Open(name, OpenAccess::Write).ok()) << name;
        EXPECT_FALSE(fs.Create(name, 0).ok()) << name;
        EXPECT_FALSE(fs.Delete(name).ok()) << name;
    }
    EXPECT_TRUE(root.Exists("fifo"));
    EXPECT_TRUE(root.Exists("zero"));
    close(listening);
}

}  // namespace
}  // namespace kestrelon::testing
