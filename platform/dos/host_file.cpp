// An open regular host file behind a DOS handle.
#include "platform/dos/host_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/host_attributes.h"
#include "platform/dos/host_error_map.h"
#include "platform/dos/host_system_calls.h"

namespace kestrelon {
namespace {

host::CallContext Context(uint8_t drive, host::Direction direction) {
    return {drive, host::PathPart::LastName, direction};
}

}  // namespace

// The source is left with -1, so its destructor closes nothing and the descriptor has exactly one
// owner.
HostFile::HostFile(HostFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), drive_(other.drive_) {}

HostFile& HostFile::operator=(HostFile&& other) noexcept {
    // Without this test, moving an object onto itself would close the descriptor it is meant to
    // keep.
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        drive_ = other.drive_;
    }
    return *this;
}

HostFile::~HostFile() {
    Close();
}

// The descriptor is handed to a temporary UniqueFd, which closes it at the end of the block. Since
// `fd_` is already -1 by then, a second Close, or the destructor after it, does nothing.
void HostFile::Close() {
    if (fd_ >= 0) {
        host::UniqueFd closing(std::exchange(fd_, -1));
    }
}

DosResult<size_t> HostFile::Read(std::span<uint8_t> buffer) {
    if (fd_ < 0) {
        return DosError::InvalidHandle;
    }
    const host::SysResult<size_t> count = host::ReadFd(fd_, buffer);
    if (!count.ok()) {
        // A descriptor is held at this point, so EBADF means it was not opened for this kind of
        // access. The general mapping would turn it into InvalidHandle, so it has to be caught
        // first.
        if (count.error() == EBADF) {
            return DosError::AccessDenied;  // open for writing only
        }
        return host::FailureFromErrno(count.error(), Context(drive_, host::Direction::Reading));
    }
    return count.value();
}

DosResult<size_t> HostFile::Write(std::span<const uint8_t> bytes) {
    if (fd_ < 0) {
        return DosError::InvalidHandle;
    }
    const host::SysResult<size_t> count = host::WriteFd(fd_, bytes);
    if (!count.ok()) {
        // A full disk counts as success with a count of 0, so a caller has to compare the count
        // with what it asked for and not rely on the result being ok.
        if (count.error() == ENOSPC) {
            return size_t{0};  // the disk is full: DOS reports no byte written
        }
        if (count.error() == EBADF) {
            return DosError::AccessDenied;  // open for reading only
        }
        return host::FailureFromErrno(count.error(), Context(drive_, host::Direction::Writing));
    }
    return count.value();
}

// The offset is signed, so it may go backwards from the current position or the end. With 100 as
// the current position, -30 gives 70, while -130 would fall before the start and gives
// InvalidFunction. Moving past the end is allowed and does not by itself change the size.
DosResult<uint64_t> HostFile::Seek(int64_t offset, SeekOrigin origin) {
    if (fd_ < 0) {
        return DosError::InvalidHandle;
    }
    const int whence = origin == SeekOrigin::Start
                           ? SEEK_SET
                           : (origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END);
    const host::SysResult<off_t> position = host::SeekFd(fd_, static_cast<off_t>(offset), whence);
    if (!position.ok()) {
        // A position before the start of the file.
        return DosError::InvalidFunction;
    }
    return static_cast<uint64_t>(position.value());
}

// Makes the file end at the current position, so a caller seeks first. At position 100 a file of
// 300 bytes is cut to 100; at position 500 it grows to 500, the new part reading as zeros.
DosResult<void> HostFile::Truncate() {
    if (fd_ < 0) {
        return DosError::InvalidHandle;
    }
    const host::SysResult<off_t> position = host::SeekFd(fd_, 0, SEEK_CUR);
    if (!position.ok()) {
        return DosError::InvalidHandle;
    }
    const host::SysStatus done = host::TruncateFd(fd_, position.value());
    if (!done.ok()) {
        // For a file not open for writing the host answers EINVAL or EBADF, and both become
        // AccessDenied here instead of going through the general mapping.
        return done.error() == EINVAL || done.error() == EBADF
                   ? DosResult<void>(DosError::AccessDenied)
                   : host::FailureFromErrno(done.error(),
                                            Context(drive_, host::Direction::Writing));
    }
    return {};
}

// Returns 0 also for a closed file or a failed stat, so 0 does not prove the file empty. Info()
// tells these cases apart.
uint64_t HostFile::Size() const {
    if (fd_ < 0) {
        return 0;
    }
    const host::SysResult<struct stat> info = host::StatFd(fd_);
    return info.ok() ? static_cast<uint64_t>(info.value().st_size) : 0;
}

// The pair is the time first, then the date, in the order SetTimestamp takes them.
DosResult<std::pair<uint16_t, uint16_t>> HostFile::GetTimestamp() const {
    if (fd_ < 0) {
        return DosError::InvalidHandle;
    }
    const host::SysResult<struct stat> info = host::StatFd(fd_);
    if (!info.ok()) {
        return host::FailureFromErrno(info.error(), Context(drive_, host::Direction::Reading));
    }
    return host::DosTimestampOf(info.value().st_mtim.tv_sec);
}

// DOS time counts in steps of two seconds, so an odd second cannot be given. Failures are reported
// as writing, which lets a read-only file system raise the write-protect fault.
DosResult<void> HostFile::SetTimestamp(uint16_t time, uint16_t date) {
    if (fd_ < 0) {
        return DosError::InvalidHandle;
    }
    const host::SysStatus done = host::SetModificationTime(fd_, host::HostTimeOf(time, date));
    if (!done.ok()) {
        return host::FailureFromErrno(done.error(), Context(drive_, host::Direction::Writing));
    }
    return {};
}

// An inode number is unique only within its device, so both are needed; two hard links to one file
// give the same identity. A closed file or a failed stat gives the default value, which identifies
// no file.
HostFileIdentity HostFile::Identity() const {
    if (fd_ < 0) {
        return {};
    }
    const host::SysResult<struct stat> info = host::StatFd(fd_);
    if (!info.ok()) {
        return {};
    }
    return {static_cast<uint64_t>(info.value().st_dev), static_cast<uint64_t>(info.value().st_ino)};
}

// All fields come from a single stat, so size, links and times belong to the same moment. Unlike
// Size() and Identity(), it reports a failure as an error.
DosResult<HostFileInfo> HostFile::Info() const {
    if (fd_ < 0) {
        return DosError::InvalidHandle;
    }
    const host::SysResult<struct stat> info = host::StatFd(fd_);
    if (!info.ok()) {
        return host::FailureFromErrno(info.error(), Context(drive_, host::Direction::Reading));
    }
    const struct stat& status = info.value();
    HostFileInfo result;
    result.identity = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
    result.size = static_cast<uint64_t>(status.st_size);
    result.links = static_cast<uint64_t>(status.st_nlink);
    result.writeSeconds = static_cast<int64_t>(status.st_mtim.tv_sec);
    result.writeNanoseconds = static_cast<int64_t>(status.st_mtim.tv_nsec);
    // Looks at the owner's write bit alone, not at whether this process could write or how the
    // handle was opened.
    result.readOnly = (status.st_mode & S_IWUSR) == 0;
    return result;
}

}  // namespace kestrelon
