// The POSIX calls of the DOS file back end, each wrapped once: a value or the errno it failed
// with. Nothing here knows DOS; host_error_map.h turns the errno into a DOS failure.
#pragma once

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.h"

namespace kestrelon::host {

// A value, or the errno of the failed call (marked as one: return Failure(errno)).
template <typename T>
using SysResult = Result<T, int>;
using SysStatus = SysResult<void>;

// Owns a file descriptor.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_ = -1;
};

enum class Follow : uint8_t { Links, NotLinks };

// Opens `path` below the directory `root`. Paths that leave `root` (through "..", an absolute
// symbolic link or one that climbs out) fail with EXDEV: openat2's RESOLVE_BENEATH where the
// kernel has it, else a check of the opened file's real path.
SysResult<UniqueFd> OpenBeneath(int root, const std::string& path, int flags, mode_t mode = 0);
SysResult<UniqueFd> OpenPath(const std::string& path, int flags);
// A new regular file with no name in the open directory `directory` (O_TMPFILE), read and
// write; it goes when its last descriptor closes unless LinkDescriptor names it first.
// EOPNOTSUPP (or EISDIR, EINVAL on an older kernel) where the file system has no such files.
SysResult<UniqueFd> OpenUnnamedFile(int directory, mode_t mode);
// A second descriptor of the same open file (close-on-exec).
SysResult<UniqueFd> DuplicateFd(int fd);
// Gives the file behind `fd` the name `name` in `directory`; never replaces (EEXIST).
SysStatus LinkDescriptor(int fd, int directory, const std::string& name);
SysResult<struct stat> StatFd(int fd);
SysResult<struct stat> StatAt(int directory, const std::string& name, Follow follow);

struct DirectoryName {
    std::string name;
    uint8_t type = 0;  // d_type
};
// Every name of the directory but "." and "..", in the order the host gives them.
SysResult<std::vector<DirectoryName>> ReadDirectory(int directory);
// The same names one by one, with their d_type, kept nowhere.
SysStatus ForEachDirectoryName(int directory,
                               const std::function<void(std::string_view, uint8_t)>& each);

SysStatus UnlinkAt(int directory, const std::string& name);
SysStatus RemoveDirectoryAt(int directory, const std::string& name);
SysStatus MakeDirectoryAt(int directory, const std::string& name, mode_t mode);
// Never replaces an existing target: renameat2(RENAME_NOREPLACE), or link and unlink where the
// file system lacks it.
SysStatus RenameNoReplace(int fromDirectory, const std::string& from, int toDirectory,
                          const std::string& to);
// Replaces an existing target in one step: renameat(2).
SysStatus RenameReplacing(int fromDirectory, const std::string& from, int toDirectory,
                          const std::string& to);
SysStatus ChangeMode(const std::string& path, mode_t mode);
SysStatus ChangeModeFd(int fd, mode_t mode);

// The value of an extended attribute, nothing when it is not set.
SysResult<std::optional<std::string>> GetExtendedAttribute(const std::string& path,
                                                           const char* name);
SysStatus SetExtendedAttribute(const std::string& path, const char* name, const std::string& value);
// As GetExtendedAttribute, but a symbolic link as the last name is read itself, never followed.
SysResult<std::optional<std::string>> GetLinkExtendedAttribute(const std::string& path,
                                                               const char* name);
// As GetLinkExtendedAttribute for the name `entry` in the open directory `directory`.
SysResult<std::optional<std::string>> GetLinkExtendedAttributeAt(int directory,
                                                                 const std::string& entry,
                                                                 const char* name);
SysResult<std::optional<std::string>> GetExtendedAttributeFd(int fd, const char* name);
SysStatus SetExtendedAttributeFd(int fd, const char* name, const std::string& value);

// The path through which the kernel reaches exactly the file behind `fd` (an O_PATH descriptor
// included): for the calls that take no descriptor of that kind.
std::string DescriptorPath(int fd);

SysResult<struct statvfs> StatFileSystem(int fd);
// The type of the file system that holds the file behind `fd` (statfs's f_type, an O_PATH
// descriptor included).
SysResult<int64_t> FileSystemType(int fd);
SysResult<size_t> ReadFd(int fd, std::span<uint8_t> buffer);
SysResult<size_t> WriteFd(int fd, std::span<const uint8_t> bytes);
SysResult<off_t> SeekFd(int fd, off_t offset, int whence);
// copy_file_range(2) from `from` at `fromOffset` to `to` at `toOffset`, both offsets moved on
// by the bytes copied; neither file position moves. Fewer than `count` at the end of `from`, or
// when the disk fills after some bytes (the errno comes on the next call).
SysResult<size_t> CopyFileRange(int from, off_t& fromOffset, int to, off_t& toOffset, size_t count);
SysStatus TruncateFd(int fd, off_t length);
SysStatus SetModificationTime(int fd, time_t when);
SysStatus ClearNonBlocking(int fd);

std::optional<std::string> RealPath(const std::string& path);
std::optional<std::string> WorkingDirectory();
std::optional<std::string> Environment(const char* name);
mode_t ProcessUmask();
// The process's real user id, whose trash a deleted file goes to.
uid_t UserId();
// How many descriptors the process may hold open (RLIMIT_NOFILE's soft limit).
size_t OpenDescriptorLimit();
// Has the process's descriptor table room for the descriptors below `count` (bounded by the
// process's limit). The kernel grows the table as descriptors are opened, and once threads
// share it each growth waits for an RCU grace period (milliseconds); grown at once while the
// process has one thread, it never needs to grow in the middle of a walk.
void ReserveDescriptorTable(size_t count);
// The host's real-time clock in nanoseconds since the epoch, to judge whether a file system
// timestamp has settled.
int64_t RealTimeNanoseconds();

// Local time conversions of the C library.
struct LocalTime {
    int year = 1980;  // full year
    int month = 1;    // 1-12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
LocalTime ToLocalTime(time_t when);
time_t FromLocalTime(const LocalTime& local);

}  // namespace kestrelon::host
