// A range of one host file copied into another by the host, for the kernel's function 6Fh. The
// result is what a read and a write of the same bytes would leave; only the holes differ: where
// the target is written beyond its end, a hole of the source (SEEK_DATA, SEEK_HOLE) is skipped,
// so that it stays a hole, as it reads as zeros either way. Anything the host refuses (another
// file system, a file system without the call, a fault) is a refusal the caller meets by reading
// and writing, which then reports the fault as a read or a write does.
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos/host_file.h"
#include "platform/dos/host_system_calls.h"

namespace kestrelon {
namespace {

// Where the data of `fd` at or after `at` starts, `end` when only a hole is left before it.
off_t DataStart(int fd, off_t at, off_t end) {
    const host::SysResult<off_t> data = host::SeekFd(fd, at, SEEK_DATA);
    if (!data.ok()) {
        return data.error() == ENXIO ? end : at;  // ENXIO: a hole up to the end of the file
    }
    return std::min(data.value(), end);
}

// Where the data of `fd` that starts at `at` ends (the next hole, or the end of the file); past
// `at` even when a hole was punched there meanwhile, so that the copy always moves on.
off_t DataEnd(int fd, off_t at, off_t end) {
    const host::SysResult<off_t> hole = host::SeekFd(fd, at, SEEK_HOLE);
    return hole.ok() && hole.value() > at ? std::min(hole.value(), end) : end;
}

}  // namespace

DosResult<uint64_t> HostFile::CopyTo(HostFile& target, uint64_t count) {
    if (fd_ < 0 || target.fd_ < 0) {
        return DosError::InvalidHandle;
    }
    const host::SysResult<off_t> fromStart = host::SeekFd(fd_, 0, SEEK_CUR);
    const host::SysResult<off_t> toStart = host::SeekFd(target.fd_, 0, SEEK_CUR);
    const host::SysResult<struct stat> fromInfo = host::StatFd(fd_);
    const host::SysResult<struct stat> toInfo = host::StatFd(target.fd_);
    if (!fromStart.ok() || !toStart.ok() || !fromInfo.ok() || !toInfo.ok()) {
        return DosError::InvalidFunction;
    }
    const off_t end = std::max(
        fromStart.value(),
        static_cast<off_t>(std::min<uint64_t>(static_cast<uint64_t>(fromInfo.value().st_size),
                                              static_cast<uint64_t>(fromStart.value()) + count)));
    off_t from = fromStart.value();
    off_t to = toStart.value();
    off_t written = toInfo.value().st_size;  // the target's end, as the copy moves it
    while (from < end) {
        off_t stop = end;
        if (to >= written) {
            if (const off_t data = DataStart(fd_, from, end); data > from) {
                to += data - from;  // a hole, beyond the target's end: left a hole there
                from = data;
                continue;
            }
            stop = DataEnd(fd_, from, end);
        } else {
            stop = std::min(end, from + (written - to));  // over the target's bytes: all of them
        }
        const host::SysResult<size_t> copied =
            host::CopyFileRange(fd_, from, target.fd_, to, static_cast<size_t>(stop - from));
        if (!copied.ok()) {
            if (from == fromStart.value() && copied.error() != ENOSPC) {
                (void)host::SeekFd(fd_, fromStart.value(), SEEK_SET);  // the hole searches moved it
                return DosError::InvalidFunction;
            }
            break;  // a full disk, or a refusal after a hole: the short count
        }
        written = std::max(written, to);
        if (from < stop) {
            break;  // the source ended early, or the disk is full
        }
    }
    // A hole skipped at the end still counts in the target's size; where the size cannot be set,
    // the count ends with the last byte written and the hole is left to a read and a write.
    if (to > written && !host::TruncateFd(target.fd_, to).ok()) {
        from -= to - written;
        to = written;
    }
    (void)host::SeekFd(fd_, from, SEEK_SET);
    (void)host::SeekFd(target.fd_, to, SEEK_SET);
    return static_cast<uint64_t>(from - fromStart.value());
}

}  // namespace kestrelon
