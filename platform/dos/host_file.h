// An open regular host file behind a DOS handle: reads, writes, seeks and timestamps with real
// 64-bit sizes, errors as DOS values. Owns its descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "platform/dos/dos_result.h"

namespace kestrelon {

enum class SeekOrigin : uint8_t { Start = 0, Current = 1, End = 2 };

// A host file's identity (device and inode), to tell whether two paths reach one file.
struct HostFileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const HostFileIdentity&) const = default;
};

// What the handle's file is on the host: identity, size, links and last write.
struct HostFileInfo {
    HostFileIdentity identity;
    uint64_t size = 0;
    uint64_t links = 0;
    int64_t writeSeconds = 0;  // since the epoch
    int64_t writeNanoseconds = 0;
    bool readOnly = false;  // no write permission for the owner
};

class HostFile {
  public:
    HostFile(HostFile&& other) noexcept;
    HostFile& operator=(HostFile&& other) noexcept;
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;
    ~HostFile();

    // A short count at the end of the file (read) or when the disk is full (write).
    DosResult<size_t> Read(std::span<uint8_t> buffer);
    DosResult<size_t> Write(std::span<const uint8_t> bytes);
    // The new position from the start.
    DosResult<uint64_t> Seek(int64_t offset, SeekOrigin origin);
    // Cuts the file at the current position (DOS: a write of 0 bytes).
    DosResult<void> Truncate();
    uint64_t Size() const;
    // What a read of `count` bytes here and a write of them at `target`'s position would do,
    // done by the host (copy_file_range) without the bytes passing through the PC: both
    // positions move on by the count copied, fewer at the end of this file or when the disk
    // fills. A hole of this file that falls beyond the target's end stays a hole there.
    // InvalidFunction, with both positions as they were, where the host will not copy.
    DosResult<uint64_t> CopyTo(HostFile& target, uint64_t count);
    // DOS time, date of the last write.
    DosResult<std::pair<uint16_t, uint16_t>> GetTimestamp() const;
    DosResult<void> SetTimestamp(uint16_t time, uint16_t date);

    HostFileIdentity Identity() const;
    DosResult<HostFileInfo> Info() const;
    uint8_t Drive() const { return drive_; }  // 0 = A

  private:
    friend class FileSystem;
    HostFile(int fd, uint8_t drive) : fd_(fd), drive_(drive) {}
    void Close();

    int fd_ = -1;
    uint8_t drive_ = 0;
};

}  // namespace kestrelon
