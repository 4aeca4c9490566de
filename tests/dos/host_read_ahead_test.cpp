// The read-ahead of a walk's subdirectories: what it reads and hands over, and that the
// directory cache takes it only while the stamps it was read with still stand.
#include "platform/dos/host_read_ahead.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/host_directory_cache.h"
#include "platform/dos/host_path_walker.h"
#include "tests/dos/file_system_fixture.h"
#include "tests/dos/file_system_mount.h"

namespace kestrelon::testing {
namespace {

using host::AttributesAhead;
using host::DirectoryKey;
using host::DirectoryListing;
using host::UniqueFd;

struct stat StatOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

DirectoryKey KeyOf(const std::filesystem::path& path) {
    const struct stat info = StatOf(path);
    return {info.st_dev, info.st_ino};
}

std::shared_ptr<const UniqueFd> OpenDirectory(const std::filesystem::path& path) {
    return std::make_shared<const UniqueFd>(open(path.c_str(), O_RDONLY | O_DIRECTORY));
}

void Store(const std::filesystem::path& path, const std::string& value) {
    ASSERT_EQ(setxattr(path.c_str(), "user.DOSATTRIB", value.data(), value.size(), 0), 0) << path;
}

std::vector<std::string> HostNames(const std::vector<host::AliasEntry>& entries) {
    std::vector<std::string> names;
    for (const host::AliasEntry& entry : entries) {
        names.push_back(entry.hostName);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// One tree for the suite, made once and left to settle: the cache trusts a stamp only once it
// is older than the file system clock's granularity, so only a settled tree shows what the
// read-ahead hands over being taken, or refused.
class ReadAheadTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        tree_ = new ScratchDirectory;
        for (const char* directory : {"Alpha", "Beta", "Changed", "Retagged", "Swapped"}) {
            tree_->MakeDirectories(directory);
        }
        for (const char* file :
             {"Alpha/a.txt", "Alpha/b.txt", "Changed/old.txt", "Retagged/file.txt", "plain.txt"}) {
            tree_->Write(file, "x");
        }
        tree_->MakeDirectories("Alpha/Inner");
        Store(*tree_ / "Alpha/b.txt", "0x2");
        Store(*tree_ / "Retagged/file.txt", "0x2");
        std::filesystem::create_directory_symlink("Alpha", *tree_ / "Link");
        const auto made = std::chrono::system_clock::now();
        std::this_thread::sleep_until(made + std::chrono::milliseconds(2100));
    }
    static void TearDownTestSuite() { delete tree_; }

    static const ScratchDirectory& Tree() { return *tree_; }

  private:
    static inline ScratchDirectory* tree_ = nullptr;
};

TEST_F(ReadAheadTest, ReadsEachSubdirectoryAskedForAndHandsItOverOnce) {
    host::ReadAhead ahead;
    ahead.Request(OpenDirectory(Tree().Path()), KeyOf(Tree().Path()),
                  {"Alpha", "Link", "plain.txt", "gone"}, AttributesAhead::All);
    ahead.WaitUntilIdle();

    std::optional<DirectoryListing> alpha = ahead.Take(KeyOf(Tree() / "Alpha"));
    ASSERT_TRUE(alpha.has_value());
    EXPECT_EQ(HostNames(alpha->table.Entries()),
              (std::vector<std::string>{"Inner", "a.txt", "b.txt"}));
    const struct stat directory = StatOf(Tree() / "Alpha");
    EXPECT_EQ(alpha->modified.tv_sec, directory.st_mtim.tv_sec);
    EXPECT_EQ(alpha->modified.tv_nsec, directory.st_mtim.tv_nsec);
    EXPECT_TRUE(alpha->settled);
    const struct stat b = StatOf(Tree() / "Alpha/b.txt");
    const DirectoryKey bKey = KeyOf(Tree() / "Alpha/b.txt");
    ASSERT_TRUE(alpha->attributes.contains(bKey));
    EXPECT_EQ(alpha->attributes[bKey].value, std::optional<uint8_t>(0x2));
    EXPECT_EQ(alpha->attributes[bKey].inode, b.st_ino);
    EXPECT_EQ(alpha->attributes[bKey].changed.tv_nsec, b.st_ctim.tv_nsec);
    const DirectoryKey aKey = KeyOf(Tree() / "Alpha/a.txt");
    ASSERT_TRUE(alpha->attributes.contains(aKey));
    EXPECT_EQ(alpha->attributes[aKey].value, std::nullopt) << "read, and none stored";
    EXPECT_TRUE(alpha->attributes.contains(KeyOf(Tree() / "Alpha/Inner")));

    EXPECT_FALSE(ahead.Take(KeyOf(Tree() / "Alpha")).has_value()) << "handed over once";
    EXPECT_FALSE(ahead.Take(KeyOf(Tree() / "Beta")).has_value()) << "never asked for";

    // The descriptor it was read through, under the name that reached it, also once.
    std::optional<host::DescriptorAhead> held = ahead.TakeDescriptor(KeyOf(Tree().Path()), "Alpha");
    ASSERT_TRUE(held.has_value());
    struct stat opened {};
    ASSERT_EQ(fstat(held->fd.get(), &opened), 0);
    EXPECT_EQ(held->key, KeyOf(Tree() / "Alpha"));
    EXPECT_EQ((DirectoryKey{opened.st_dev, opened.st_ino}), held->key);
    EXPECT_EQ(held->changed.tv_nsec, directory.st_ctim.tv_nsec);
    EXPECT_FALSE(ahead.TakeDescriptor(KeyOf(Tree().Path()), "Alpha").has_value());
    EXPECT_FALSE(ahead.TakeDescriptor(KeyOf(Tree().Path()), "Link").has_value());
}

TEST_F(ReadAheadTest, AWalkForDirectoriesHasOnlyTheSubdirectoriesAttributesRead) {
    host::ReadAhead ahead;
    ahead.Request(OpenDirectory(Tree().Path()), KeyOf(Tree().Path()), {"Alpha"},
                  AttributesAhead::DirectoriesOnly);
    ahead.WaitUntilIdle();
    const std::optional<DirectoryListing> alpha = ahead.Take(KeyOf(Tree() / "Alpha"));
    ASSERT_TRUE(alpha.has_value());
    EXPECT_EQ(alpha->table.Entries().size(), 3u);
    EXPECT_EQ(alpha->attributes.size(), 1u);
    EXPECT_TRUE(alpha->attributes.contains(KeyOf(Tree() / "Alpha/Inner")));
}

TEST_F(ReadAheadTest, ADirectoryOfAnotherFileSystemIsNeverRead) {
    ScratchDirectory root;
    root.MakeDirectories("RAM");
    PrivateMount ram(root / "RAM", "tmpfs");
    if (!ram.Mounted()) {
        GTEST_SKIP() << ram.Why();
    }
    root.Write("RAM/IN.TXT", "x");
    host::ReadAhead ahead;
    ahead.Request(OpenDirectory(root.Path()), KeyOf(root.Path()), {"RAM"}, AttributesAhead::All);
    ahead.WaitUntilIdle();
    EXPECT_FALSE(ahead.Take(KeyOf(root / "RAM")).has_value());
}

// What the cache builds from a listing read ahead is what it would read itself now: a name
// added since, and an attribute stored since, are there.
TEST_F(ReadAheadTest, TheCacheTakesOnlyWhatStillStands) {
    host::DirectoryCache cache;
    cache.ReadAheadOf(KeyOf(Tree().Path()), OpenDirectory(Tree().Path()),
                      {"Alpha", "Changed", "Retagged"}, AttributesAhead::All);
    cache.WaitForReadAhead();
    Tree().Write("Changed/new.txt", "x");
    Store(Tree() / "Retagged/file.txt", "0x4");

    const int64_t now = host::RealTimeNanoseconds();
    const auto tableOf = [&](const char* name) -> host::CachedDirectory* {
        const std::shared_ptr<const UniqueFd> fd = OpenDirectory(Tree() / name);
        const host::SysResult<host::CachedDirectory*> table =
            cache.TableOf(fd->get(), StatOf(Tree() / name), now);
        return table.ok() ? table.value() : nullptr;
    };
    host::CachedDirectory* alpha = tableOf("Alpha");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(HostNames(alpha->table.Entries()),
              (std::vector<std::string>{"Inner", "a.txt", "b.txt"}));
    host::CachedDirectory* changed = tableOf("Changed");
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(HostNames(changed->table.Entries()),
              (std::vector<std::string>{"new.txt", "old.txt"}));

    host::CachedDirectory* retagged = tableOf("Retagged");
    ASSERT_NE(retagged, nullptr);
    const std::shared_ptr<const UniqueFd> fd = OpenDirectory(Tree() / "Retagged");
    const std::optional<uint8_t> stored = cache.StoredAttributeOf(
        retagged, StatOf(Tree() / "Retagged/file.txt"),
        host::AttributeSource{"file.txt", host::Follow::NotLinks, fd->get()}, now);
    EXPECT_EQ(stored, std::optional<uint8_t>(0x4));
}

// A walk takes the read-ahead's descriptor of a subdirectory only while the name still names
// that directory: one renamed away, with a new directory made under its name, is not reached.
TEST_F(ReadAheadTest, AWalkReachesTheDirectoryTheNameNamesNow) {
    host::DirectoryCache cache;
    const std::shared_ptr<const UniqueFd> root = OpenDirectory(Tree().Path());
    cache.ReadAheadOf(KeyOf(Tree().Path()), root, {"Alpha", "Swapped"}, AttributesAhead::All);
    cache.WaitForReadAhead();
    std::filesystem::rename(Tree() / "Swapped", Tree() / "Swapped.old");
    Tree().MakeDirectories("Swapped");
    Tree().Write("Swapped/new.txt", "x");

    host::DriveState drive;
    drive.root = Tree().Path().string();
    const host::Walk walk{drive, 2, cache, host::RealTimeNanoseconds(), host::Direction::Reading};
    const struct stat rootInfo = StatOf(Tree().Path());
    const host::DriveRoot driveRoot{host::DirectoryFd(root), rootInfo};
    for (const char* name : {"Alpha", "Swapped"}) {
        const std::vector<host::PathStep> steps{{name, true}};
        const DosResult<host::OpenDirectory> reached =
            host::OpenDirectories(walk, driveRoot, steps, host::LastTable::Read);
        ASSERT_TRUE(reached.ok()) << name;
        EXPECT_EQ(reached.value().info.st_ino, StatOf(Tree() / name).st_ino) << name;
        struct stat through {};
        ASSERT_EQ(fstat(reached.value().fd.get(), &through), 0);
        EXPECT_EQ(through.st_ino, StatOf(Tree() / name).st_ino) << name;
    }
    EXPECT_FALSE(cache.DescriptorReadAhead(KeyOf(Tree().Path()), "Alpha").has_value())
        << "taken by the walk";
}

}  // namespace
}  // namespace kestrelon::testing
