// The transfer of one file through the DOS handle functions, with the checks that keep both
// files safe.
#include "commands/copy_file.h"

#include <algorithm>
#include <optional>
#include <string>

#include "commands/command_context.h"
#include "commands/copy_progress.h"
#include "commands/dos_name_rules.h"
#include "platform/services/dos_file_calls.h"
#include "platform/services/dos_replace_calls.h"
#include "platform/services/shell_data.h"

namespace kestrelon {
namespace {

constexpr uint8_t kNormalFile = 0x00;

// Closes a handle on every way out.
class OpenHandle {
  public:
    OpenHandle(CommandContext& shell, const DosResult<uint16_t>& opened) : shell_(shell) {
        if (opened.ok()) {
            handle_ = opened.value();
        }
    }
    OpenHandle(CommandContext& shell, uint16_t handle) : shell_(shell), handle_(handle) {}
    ~OpenHandle() { Close(); }
    OpenHandle(const OpenHandle&) = delete;
    OpenHandle& operator=(const OpenHandle&) = delete;

    bool IsOpen() const { return handle_.has_value(); }
    uint16_t Get() const { return *handle_; }
    bool Close() {
        if (!handle_) {
            return true;
        }
        bool closed = DosClose(shell_.services, *handle_).ok();
        handle_.reset();
        return closed;
    }

  private:
    CommandContext& shell_;
    std::optional<uint16_t> handle_;
};

// A file this copy made, deleted again unless the copy keeps it.
class MadeFile {
  public:
    MadeFile(CommandContext& shell, std::string name) : shell_(shell), name_(std::move(name)) {}
    ~MadeFile() {
        if (!kept_ && !name_.empty()) {
            (void)DosDelete(shell_.services, name_);
        }
    }
    MadeFile(const MadeFile&) = delete;
    MadeFile& operator=(const MadeFile&) = delete;
    void Keep() { kept_ = true; }
    const std::string& Name() const { return name_; }

  private:
    CommandContext& shell_;
    std::string name_;
    bool kept_ = false;
};

enum class Transferred : uint8_t { All, DiskFull, ReadFailed, Stopped };

// The host copies a sixteenth of the file at a time, between 256 KiB and 8 MiB (a few
// milliseconds from the page cache), so that the progress and Esc are looked at in between.
constexpr uint32_t kSmallestPiece = uint32_t{256} << 10;
constexpr uint32_t kLargestPiece = uint32_t{8} << 20;
constexpr uint64_t kPiecesPerFile = 16;

uint32_t PieceFor(uint64_t size) {
    return static_cast<uint32_t>(
        std::clamp<uint64_t>(size / kPiecesPerFile, kSmallestPiece, kLargestPiece));
}

enum class PiecesEnd : uint8_t { HandOver, Stopped };

// The kernel copies piece by piece (6Fh) until a piece comes back short (the end of the source,
// a full disk) or is refused (a device, another file system, a kernel without 6Fh); the blocks
// go on from where the pieces stopped and tell the end from a full disk.
PiecesEnd CopyInPieces(CommandContext& shell, uint16_t from, uint16_t to, uint32_t piece,
                       CopyProgress& progress, uint64_t& done) {
    for (;;) {
        DosResult<uint32_t> copied = DosCopyRange(shell.services, from, to, piece);
        if (!copied.ok()) {
            return PiecesEnd::HandOver;
        }
        done += copied.value();
        if (copied.value() < piece) {
            return PiecesEnd::HandOver;
        }
        if (progress.Advance(done) == CopyGoesOn::Stop) {
            return PiecesEnd::Stopped;
        }
    }
}

// Reads and writes through the copy buffer, as any DOS program can.
Transferred CopyInBlocks(CommandContext& shell, uint16_t from, uint16_t to, CopyProgress& progress,
                         uint64_t done) {
    const FarPtr buffer{shell.copyBufferSegment, 0};
    for (;;) {
        DosResult<uint16_t> read =
            DosRead(shell.services, from, buffer, shell_data::kCopyBufferBytes);
        if (!read.ok()) {
            return Transferred::ReadFailed;
        }
        if (read.value() == 0) {
            return Transferred::All;
        }
        DosResult<uint16_t> written = DosWrite(shell.services, to, buffer, read.value());
        if (!written.ok() || written.value() != read.value()) {
            return Transferred::DiskFull;  // a short write: DOS's sign of a full disk
        }
        done += read.value();
        if (progress.Advance(done) == CopyGoesOn::Stop) {
            return Transferred::Stopped;
        }
    }
}

Transferred Transfer(CommandContext& shell, uint16_t from, uint16_t to, uint64_t size,
                     CopyProgress& progress) {
    uint64_t done = 0;
    if (CopyInPieces(shell, from, to, PieceFor(size), progress, done) == PiecesEnd::Stopped) {
        return Transferred::Stopped;
    }
    return CopyInBlocks(shell, from, to, progress, done);
}

enum class TargetNow : uint8_t { Exists, Free };

// An existing target: never the source itself (by any name: a link, ".\", another case),
// never a directory or a read-only file. A new name is checked before any data moves: a DOS
// name, and not a device's.
Result<TargetNow, FileError> CheckTarget(CommandContext& shell, std::string_view target,
                                         const FileIdentity& source) {
    DosResult<uint8_t> attributes = DosGetAttributes(shell.services, target);
    if (attributes.ok()) {
        if ((attributes.value() & (FileAttribute::Directory | FileAttribute::ReadOnly)) != 0) {
            return FileError::fileCreationError;
        }
        OpenHandle existing(shell, DosOpen(shell.services, target, OpenMode::Read));
        if (existing.IsOpen()) {
            DosResult<FileIdentity> identity = DosFileIdentity(shell.services, existing.Get());
            if (!identity.ok() || identity.value().SameFile(source)) {
                return FileError::fileCreationError;
            }
        }
        return TargetNow::Exists;
    }
    if (attributes.error() != DosError::FileNotFound) {
        return FileError::fileCreationError;  // no such directory, or a bad name
    }
    if (!IsValidDosName(LastPathName(target))) {
        return FileError::fileCreationError;
    }
    if (OpenHandle device(shell, DosOpen(shell.services, target, OpenMode::Read));
        device.IsOpen()) {
        return FileError::fileCreationError;  // a name only a device answers to
    }
    return TargetNow::Free;
}

// The complete copy takes the target's name, with the source's date and time. A new name is
// given without replacing, so a file that took it meanwhile keeps it. (A replacing rename would
// also have the host write the whole copy out before it returns, ext4's auto_da_alloc, a
// safeguard for the old data that a new name has no need of.)
CopyOutcome PutInPlace(CommandContext& shell, uint16_t from, OpenHandle& to, MadeFile& temporary,
                       std::string_view target, TargetNow now) {
    if (DosResult<FileStamp> stamp = DosGetFileStamp(shell.services, from); stamp.ok()) {
        (void)DosSetFileStamp(shell.services, to.Get(), stamp.value());
    }
    if (!to.Close()) {
        return FileError::diskFull;  // the data could not all be put on the disk
    }
    const DosResult<void> named = now == TargetNow::Exists
                                      ? DosReplace(shell.services, temporary.Name(), target)
                                      : DosRename(shell.services, temporary.Name(), target);
    if (!named.ok()) {
        return FileError::fileCreationError;
    }
    temporary.Keep();  // it is the target now
    return CopyStatus::Copied;
}

}  // namespace

std::string_view DirectoryOf(std::string_view path) {
    size_t cut = path.find_last_of(":\\");
    return cut == std::string_view::npos ? std::string_view{} : path.substr(0, cut + 1);
}

CopyOutcome CopyOneFile(CommandContext& shell, std::string_view source, std::string_view target,
                        CopyProgress& progress, uint16_t fileNumber) {
    OpenHandle from(shell, DosOpen(shell.services, source, OpenMode::Read));
    if (!from.IsOpen()) {
        return FileError::fileNotFound;
    }
    DosResult<FileIdentity> sourceIdentity = DosFileIdentity(shell.services, from.Get());
    if (!sourceIdentity.ok()) {
        return FileError::fileNotFound;
    }
    const TargetNow now = TRY(CheckTarget(shell, target, sourceIdentity.value()));

    DosResult<TemporaryFileHandle> made =
        DosCreateTemporary(shell.services, DirectoryOf(target), kNormalFile);
    if (!made.ok()) {
        return FileError::fileCreationError;
    }
    MadeFile temporary(shell, made.value().path);
    OpenHandle to(shell, made.value().handle);

    const uint64_t size = sourceIdentity.value().size;
    progress.StartFile(fileNumber, size);
    switch (Transfer(shell, from.Get(), to.Get(), size, progress)) {
        case Transferred::All:
            break;
        case Transferred::DiskFull:
            return FileError::diskFull;
        case Transferred::ReadFailed:
            return FileError::fileNotFound;
        case Transferred::Stopped:
            return CopyStatus::Stopped;
    }
    return PutInPlace(shell, from.Get(), to, temporary, target, now);
}

}  // namespace kestrelon
