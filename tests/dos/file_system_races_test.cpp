// Another thread changing the directory while the back end works on it: a symbolic link
// swapped between an inside file and one that must not change. Every change acts on the file
// opened beneath the drive, so the protected file never changes, whichever way the race goes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "tests/dos/file_system_fixture.h"

namespace kestrelon::testing {
namespace {

namespace fs_ = std::filesystem;

mode_t Mode(const fs_::path& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

bool HasStoredAttributes(const fs_::path& path) {
    char value[64];
    return getxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value) >= 0;
}

// Points `link` at each target in turn, atomically (a new link renamed over the old one),
// until stopped.
class LinkSwapper {
  public:
    LinkSwapper(fs_::path link, std::vector<std::string> targets)
        : link_(std::move(link)), targets_(std::move(targets)) {
        fs_::create_symlink(targets_[0], link_);
        thread_ = std::thread([this] {
            const fs_::path fresh = link_.string() + ".new";
            for (size_t i = 1; !stop_; ++i) {
                std::error_code ignored;
                fs_::remove(fresh, ignored);
                fs_::create_symlink(targets_[i % targets_.size()], fresh, ignored);
                std::rename(fresh.c_str(), link_.c_str());
            }
        });
    }
    ~LinkSwapper() {
        stop_ = true;
        thread_.join();
    }

  private:
    fs_::path link_;
    std::vector<std::string> targets_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

constexpr int kRounds = 2000;

TEST(FileSystemRaces, AttributeChangesNeverReachOutsideThroughASwappedLink) {
    ScratchDirectory root;
    ScratchDirectory outside;
    root.Write("inside", "in");
    outside.Write("victim", "out");
    fs_::permissions(outside / "victim", fs_::perms(0644));
    FileSystem fs(DriveOver(root.Path()));
    int done = 0;
    {
        LinkSwapper swapper(root / "link", {"inside", (outside / "victim").string()});
        for (int i = 0; i < kRounds; ++i) {
            // Read-only and back (the mode), hidden and back (the stored attribute).
            const uint8_t attributes = (i % 4 == 0) ? 0x01 : (i % 4 == 2) ? 0x02 : 0x20;
            done += fs.SetAttributes("C:\\LINK", attributes).ok() ? 1 : 0;
        }
    }
    EXPECT_GT(done, 0) << "the inside file was reached some of the time";
    EXPECT_EQ(Mode(outside / "victim"), 0644u);
    EXPECT_FALSE(HasStoredAttributes(outside / "victim"));
}

TEST(FileSystemRaces, CreateNeverTruncatesAFileThatIsReadOnlyWhenOpened) {
    ScratchDirectory root;
    root.Write("writable", "w");
    root.Write("guarded", "keep me");
    fs_::permissions(root / "guarded", fs_::perms(0444));
    FileSystem fs(DriveOver(root.Path()));
    int done = 0;
    {
        LinkSwapper swapper(root / "link", {"writable", "guarded"});
        for (int i = 0; i < kRounds; ++i) {
            done += fs.Create("C:\\LINK", 0).ok() ? 1 : 0;
        }
    }
    EXPECT_GT(done, 0) << "the writable file was reached some of the time";
    EXPECT_EQ(root.Read("guarded"), "keep me");
}

}  // namespace
}  // namespace kestrelon::testing
