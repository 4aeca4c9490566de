// The POSIX calls of the DOS file back end, each wrapped once.
#include "platform/dos/host_system_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace kestrelon::host {
namespace {

bool IsBeneath(const std::string& root, const std::string& path) {
    if (root == "/") {
        return true;
    }
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            path[root.size()] == '/');
}

std::optional<std::string> FdPath(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlink(link.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<size_t>(length) >= target.size()) {
        return std::nullopt;
    }
    target.resize(static_cast<size_t>(length));
    return target;
}

// For kernels without openat2: open normally, then make sure the file really lies below the
// root.
SysResult<UniqueFd> OpenBeneathByCheck(int root, const std::string& path, int flags, mode_t mode) {
    if (!path.empty() && path[0] == '/') {
        return Failure(EXDEV);
    }
    UniqueFd fd(openat(root, path.empty() ? "." : path.c_str(), flags | O_CLOEXEC, mode));
    if (fd.get() < 0) {
        return Failure(errno);
    }
    const std::optional<std::string> rootPath = FdPath(root);
    const std::optional<std::string> filePath = FdPath(fd.get());
    if (!rootPath || !filePath || !IsBeneath(*rootPath, *filePath)) {
        return Failure(EXDEV);
    }
    return fd;
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

SysResult<UniqueFd> OpenBeneath(int root, const std::string& path, int flags, mode_t mode) {
    {
        open_how how{};
        how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
        how.mode = (flags & O_CREAT) != 0 ? mode : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        for (;;) {
            const long fd =
                syscall(SYS_openat2, root, path.empty() ? "." : path.c_str(), &how, sizeof how);
            if (fd >= 0) {
                return UniqueFd(static_cast<int>(fd));
            }
            if (errno == EINTR || errno == EAGAIN) {
                continue;  // EAGAIN: a rename raced the lookup
            }
            if (errno != ENOSYS) {
                return Failure(errno);
            }
            break;  // an older kernel
        }
    }
    return OpenBeneathByCheck(root, path, flags, mode);
}

SysResult<UniqueFd> OpenPath(const std::string& path, int flags) {
    const int fd = open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        return Failure(errno);
    }
    return UniqueFd(fd);
}

SysResult<struct stat> StatFd(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        return Failure(errno);
    }
    return info;
}

SysResult<struct stat> StatAt(int directory, const std::string& name, Follow follow) {
    struct stat info {};
    if (fstatat(directory, name.c_str(), &info,
                follow == Follow::NotLinks ? AT_SYMLINK_NOFOLLOW : 0) != 0) {
        return Failure(errno);
    }
    return info;
}

SysStatus ForEachDirectoryName(int directory,
                               const std::function<void(std::string_view, uint8_t)>& each) {
    // getdents64 on the descriptor itself, from its start: one pass, no second descriptor.
    if (lseek(directory, 0, SEEK_SET) < 0) {
        return Failure(errno);
    }
    alignas(dirent64) char buffer[32768];
    for (;;) {
        const ssize_t length = getdents64(directory, buffer, sizeof buffer);
        if (length < 0) {
            return Failure(errno);
        }
        if (length == 0) {
            return {};
        }
        for (ssize_t at = 0; at < length;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
                continue;
            }
            each(name, entry->d_type);
        }
    }
}

SysResult<std::vector<DirectoryName>> ReadDirectory(int directory) {
    std::vector<DirectoryName> names;
    TRY(ForEachDirectoryName(directory, [&](std::string_view name, uint8_t type) {
        names.push_back({std::string(name), type});
    }));
    return names;
}

SysResult<UniqueFd> OpenUnnamedFile(int directory, mode_t mode) {
    UniqueFd fd(openat(directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
    if (fd.get() < 0) {
        return Failure(errno);
    }
    return fd;
}

SysResult<UniqueFd> DuplicateFd(int fd) {
    UniqueFd copy(fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (copy.get() < 0) {
        return Failure(errno);
    }
    return copy;
}

SysStatus LinkDescriptor(int fd, int directory, const std::string& name) {
    // Through /proc, which needs no privilege; AT_EMPTY_PATH where /proc is not mounted.
    if (linkat(AT_FDCWD, DescriptorPath(fd).c_str(), directory, name.c_str(), AT_SYMLINK_FOLLOW) ==
        0) {
        return {};
    }
    if (errno != ENOENT || linkat(fd, "", directory, name.c_str(), AT_EMPTY_PATH) != 0) {
        return Failure(errno);
    }
    return {};
}

SysStatus UnlinkAt(int directory, const std::string& name) {
    if (unlinkat(directory, name.c_str(), 0) != 0) {
        return Failure(errno);
    }
    return {};
}

SysStatus RemoveDirectoryAt(int directory, const std::string& name) {
    if (unlinkat(directory, name.c_str(), AT_REMOVEDIR) != 0) {
        return Failure(errno);
    }
    return {};
}

SysStatus MakeDirectoryAt(int directory, const std::string& name, mode_t mode) {
    if (mkdirat(directory, name.c_str(), mode) != 0) {
        return Failure(errno);
    }
    return {};
}

SysStatus RenameNoReplace(int fromDirectory, const std::string& from, int toDirectory,
                          const std::string& to) {
    if (renameat2(fromDirectory, from.c_str(), toDirectory, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return Failure(errno);
    }
    // No RENAME_NOREPLACE here: a hard link fails on an existing target, as wanted.
    if (linkat(fromDirectory, from.c_str(), toDirectory, to.c_str(), 0) != 0) {
        return Failure(errno);
    }
    if (unlinkat(fromDirectory, from.c_str(), 0) != 0) {
        const int error = errno;
        unlinkat(toDirectory, to.c_str(), 0);
        return Failure(error);
    }
    return {};
}

SysStatus RenameReplacing(int fromDirectory, const std::string& from, int toDirectory,
                          const std::string& to) {
    if (renameat(fromDirectory, from.c_str(), toDirectory, to.c_str()) != 0) {
        return Failure(errno);
    }
    return {};
}

SysStatus ChangeModeFd(int fd, mode_t mode) {
    if (fchmod(fd, mode) != 0) {
        return Failure(errno);
    }
    return {};
}

SysStatus ChangeMode(const std::string& path, mode_t mode) {
    if (chmod(path.c_str(), mode) != 0) {
        return Failure(errno);
    }
    return {};
}

namespace {

template <typename Get>
SysResult<std::optional<std::string>> ReadExtendedAttribute(Get get) {
    char buffer[256];
    const ssize_t length = get(buffer, sizeof buffer);
    if (length >= 0) {
        return std::optional<std::string>(std::string(buffer, static_cast<size_t>(length)));
    }
    if (errno == ENODATA || errno == ENOTSUP) {
        return std::optional<std::string>();
    }
    if (errno == ERANGE) {
        // A long value (Samba's binary form after the text): only its beginning is read.
        std::string value(65536, '\0');
        const ssize_t full = get(value.data(), value.size());
        if (full >= 0) {
            value.resize(static_cast<size_t>(full));
            return std::optional<std::string>(std::move(value));
        }
    }
    return Failure(errno);
}

}  // namespace

SysResult<std::optional<std::string>> GetExtendedAttribute(const std::string& path,
                                                           const char* name) {
    return ReadExtendedAttribute(
        [&](char* into, size_t size) { return getxattr(path.c_str(), name, into, size); });
}

SysResult<std::optional<std::string>> GetLinkExtendedAttribute(const std::string& path,
                                                               const char* name) {
    return ReadExtendedAttribute(
        [&](char* into, size_t size) { return lgetxattr(path.c_str(), name, into, size); });
}

namespace {

// getxattrat(2) (Linux 6.13): an attribute of a name in an open directory, with no path walked
// again. Its number is the same on every architecture; older kernels, and filters that refuse
// calls they do not know, answer ENOSYS or EPERM, and the name is then read through the
// descriptor's /proc path.
constexpr long kGetXattrAt = 464;
struct XattrArguments {
    uint64_t value;
    uint32_t size;
    uint32_t flags;
};
// Read by the read-ahead's threads too.
std::atomic<bool> getXattrAtMissing = false;

}  // namespace

SysResult<std::optional<std::string>> GetLinkExtendedAttributeAt(int directory,
                                                                 const std::string& entry,
                                                                 const char* name) {
    if (!getXattrAtMissing) {
        const SysResult<std::optional<std::string>> read =
            ReadExtendedAttribute([&](char* into, size_t size) {
                XattrArguments arguments{reinterpret_cast<uintptr_t>(into),
                                         static_cast<uint32_t>(size), 0};
                return static_cast<ssize_t>(syscall(kGetXattrAt, directory, entry.c_str(),
                                                    AT_SYMLINK_NOFOLLOW, name, &arguments,
                                                    sizeof arguments));
            });
        if (read.ok() || (read.error() != ENOSYS && read.error() != EPERM)) {
            return read;
        }
        getXattrAtMissing = true;
    }
    return GetLinkExtendedAttribute(DescriptorPath(directory) + "/" + entry, name);
}

SysResult<std::optional<std::string>> GetExtendedAttributeFd(int fd, const char* name) {
    return ReadExtendedAttribute(
        [&](char* into, size_t size) { return fgetxattr(fd, name, into, size); });
}

SysStatus SetExtendedAttributeFd(int fd, const char* name, const std::string& value) {
    if (fsetxattr(fd, name, value.data(), value.size(), 0) != 0) {
        return Failure(errno);
    }
    return {};
}

std::string DescriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

SysStatus SetExtendedAttribute(const std::string& path, const char* name,
                               const std::string& value) {
    if (setxattr(path.c_str(), name, value.data(), value.size(), 0) != 0) {
        return Failure(errno);
    }
    return {};
}

SysResult<struct statvfs> StatFileSystem(int fd) {
    struct statvfs info {};
    if (fstatvfs(fd, &info) != 0) {
        return Failure(errno);
    }
    return info;
}

SysResult<int64_t> FileSystemType(int fd) {
    struct statfs info {};
    if (fstatfs(fd, &info) != 0) {
        return Failure(errno);
    }
    return static_cast<int64_t>(info.f_type);
}

SysResult<size_t> ReadFd(int fd, std::span<uint8_t> buffer) {
    size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t count = read(fd, buffer.data() + done, buffer.size() - done);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Failure(errno);
        }
        if (count == 0) {
            break;
        }
        done += static_cast<size_t>(count);
    }
    return done;
}

SysResult<size_t> WriteFd(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == ENOSPC && done > 0) {
                break;  // the disk is full: DOS reports the short count
            }
            return Failure(errno);
        }
        done += static_cast<size_t>(count);
    }
    return done;
}

SysResult<off_t> SeekFd(int fd, off_t offset, int whence) {
    const off_t position = lseek(fd, offset, whence);
    if (position < 0) {
        return Failure(errno);
    }
    return position;
}

SysResult<size_t> CopyFileRange(int from, off_t& fromOffset, int to, off_t& toOffset,
                                size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t copied = copy_file_range(from, &fromOffset, to, &toOffset, count - done, 0);
        if (copied < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (done > 0) {
                break;  // the bytes copied stand; the error comes again on the next call
            }
            return Failure(errno);
        }
        if (copied == 0) {
            break;
        }
        done += static_cast<size_t>(copied);
    }
    return done;
}

SysStatus TruncateFd(int fd, off_t length) {
    if (ftruncate(fd, length) != 0) {
        return Failure(errno);
    }
    return {};
}

SysStatus SetModificationTime(int fd, time_t when) {
    const timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
    if (futimens(fd, times) != 0) {
        return Failure(errno);
    }
    return {};
}

SysStatus ClearNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return Failure(errno);
    }
    return {};
}

std::optional<std::string> RealPath(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return std::nullopt;
    }
    std::string result(resolved);
    std::free(resolved);
    return result;
}

std::optional<std::string> WorkingDirectory() {
    char* path = getcwd(nullptr, 0);
    if (path == nullptr) {
        return std::nullopt;
    }
    std::string result(path);
    std::free(path);
    return result;
}

std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

mode_t ProcessUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

uid_t UserId() {
    return getuid();
}

size_t OpenDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return SIZE_MAX;
    }
    return static_cast<size_t>(limit.rlim_cur);
}

void ReserveDescriptorTable(size_t count) {
    const size_t highest = std::min(count, OpenDescriptorLimit()) - 1;
    const UniqueFd any(open("/", O_PATH | O_CLOEXEC));
    if (any.get() < 0 || highest > INT_MAX || static_cast<size_t>(any.get()) >= highest) {
        return;
    }
    // A duplicate as the highest descriptor asked for grows the table to hold it.
    const UniqueFd high(fcntl(any.get(), F_DUPFD_CLOEXEC, static_cast<int>(highest)));
}

int64_t RealTimeNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

LocalTime ToLocalTime(time_t when) {
    tm parts{};
    if (localtime_r(&when, &parts) == nullptr) {
        return {};
    }
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
            parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

time_t FromLocalTime(const LocalTime& local) {
    tm parts{};
    parts.tm_year = local.year - 1900;
    parts.tm_mon = local.month - 1;
    parts.tm_mday = local.day;
    parts.tm_hour = local.hour;
    parts.tm_min = local.minute;
    parts.tm_sec = local.second;
    parts.tm_isdst = -1;
    return mktime(&parts);
}

}  // namespace kestrelon::host
