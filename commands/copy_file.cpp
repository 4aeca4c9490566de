// The transfer of one file through the DOS handle functions, with the checks that keep both
// files safe.
#include "commands/copy_file.h"

#include <optional>
#include <string>

#include "commands/copy_progress.h"
#include "commands/file_calls.h"
#include "screen/shell.h"

namespace kestrelon {
namespace {

constexpr uint8_t kNormalFile = 0x00;
constexpr uint8_t kReadOnlyBit = 0x01;
constexpr uint8_t kDirectoryBit = 0x10;
constexpr uint16_t kTemporaryTries = 100;

CopyOutcome Failure(FileError error) {
    return CopyOutcome{CopyStatus::Failed, error};
}

// Closes a handle on every way out.
class OpenHandle {
  public:
    OpenHandle(Shell& shell, DosReply reply) : shell_(shell) {
        if (reply.ok()) {
            handle_ = reply.value;
        }
    }
    ~OpenHandle() { Close(); }
    OpenHandle(const OpenHandle&) = delete;
    OpenHandle& operator=(const OpenHandle&) = delete;

    bool IsOpen() const { return handle_.has_value(); }
    uint16_t Get() const { return *handle_; }
    bool Close() {
        if (!handle_) {
            return true;
        }
        bool closed = DosCloseFile(shell_, *handle_).ok();
        handle_.reset();
        return closed;
    }

  private:
    Shell& shell_;
    std::optional<uint16_t> handle_;
};

// A file this copy made, deleted again unless the copy keeps it.
class MadeFile {
  public:
    MadeFile(Shell& shell, std::string name) : shell_(shell), name_(std::move(name)) {}
    ~MadeFile() {
        if (!kept_ && !name_.empty()) {
            DosDeleteFile(shell_, name_);
        }
    }
    MadeFile(const MadeFile&) = delete;
    MadeFile& operator=(const MadeFile&) = delete;
    void Keep() { kept_ = true; }
    const std::string& Name() const { return name_; }

  private:
    Shell& shell_;
    std::string name_;
    bool kept_ = false;
};

// A new file beside the target under a name of its own: "~KC00001.TMP" and on.
std::optional<std::string> CreateTemporary(Shell& shell, std::string_view directory,
                                           uint16_t& handle) {
    for (uint16_t n = 1; n <= kTemporaryTries; ++n) {
        std::string digits = std::to_string(n);
        std::string name =
            std::string(directory) + "~KC" + std::string(5 - digits.size(), '0') + digits + ".TMP";
        DosReply made = DosCreateNewFile(shell, name, kNormalFile);
        if (made.ok()) {
            handle = made.value;
            return name;
        }
        if (made.value != kDosFileExists) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

enum class Transferred : uint8_t { All, DiskFull, ReadFailed, Stopped };

Transferred Transfer(Shell& shell, uint16_t from, uint16_t to, CopyProgress& progress) {
    const FarPtr buffer = shell.Data(shell_data::kCopyBuffer);
    uint64_t done = 0;
    for (;;) {
        DosReply read = DosReadFile(shell, from, buffer, shell_data::kCopyBufferSize);
        if (!read.ok()) {
            return Transferred::ReadFailed;
        }
        if (read.value == 0) {
            return Transferred::All;
        }
        DosReply written = DosWriteFile(shell, to, buffer, read.value);
        if (!written.ok() || written.value != read.value) {
            return Transferred::DiskFull;  // a short write: DOS's sign of a full disk
        }
        done += read.value;
        if (progress.Advance(done) == CopyGoesOn::Stop) {
            return Transferred::Stopped;
        }
    }
}

}  // namespace

std::string_view DirectoryOf(std::string_view path) {
    size_t cut = path.find_last_of(":\\");
    return cut == std::string_view::npos ? std::string_view{} : path.substr(0, cut + 1);
}

CopyOutcome CopyOneFile(Shell& shell, std::string_view source, std::string_view target,
                        CopyProgress& progress, uint16_t fileNumber) {
    OpenHandle from(shell, DosOpenFile(shell, source, OpenMode::Read));
    if (!from.IsOpen()) {
        return Failure(FileError::fileNotFound);
    }
    std::optional<FileIdentity> sourceIdentity = DosFileIdentity(shell, from.Get());
    if (!sourceIdentity) {
        return Failure(FileError::fileNotFound);
    }

    // An existing target: never the source itself (by any name: a link, ".\", another case),
    // never a directory or a read-only file.
    DosReply attributes = DosGetAttributes(shell, target);
    const bool targetExists = attributes.ok();
    if (targetExists) {
        if ((attributes.value & (kDirectoryBit | kReadOnlyBit)) != 0) {
            return Failure(FileError::fileCreationError);
        }
        OpenHandle existing(shell, DosOpenFile(shell, target, OpenMode::Read));
        if (existing.IsOpen()) {
            std::optional<FileIdentity> identity = DosFileIdentity(shell, existing.Get());
            if (!identity || *identity == *sourceIdentity) {
                return Failure(FileError::fileCreationError);
            }
        }
    } else if (attributes.value != kDosFileNotFound) {
        return Failure(FileError::fileCreationError);  // no such directory, or a bad name
    }

    // A new target's name is made first, empty; the copy then replaces it like any other.
    std::optional<MadeFile> placeholder;
    if (!targetExists) {
        OpenHandle made(shell, DosCreateNewFile(shell, target, kNormalFile));
        if (!made.IsOpen()) {
            return Failure(FileError::fileCreationError);
        }
        placeholder.emplace(shell, std::string(target));
    }

    uint16_t temporaryHandle = 0;
    std::optional<std::string> temporaryName =
        CreateTemporary(shell, DirectoryOf(target), temporaryHandle);
    if (!temporaryName) {
        return Failure(FileError::fileCreationError);
    }
    MadeFile temporary(shell, *temporaryName);
    OpenHandle to(shell, DosReply{false, temporaryHandle});

    progress.StartFile(fileNumber, sourceIdentity->size);
    switch (Transfer(shell, from.Get(), to.Get(), progress)) {
        case Transferred::All:
            break;
        case Transferred::DiskFull:
            return Failure(FileError::diskFull);
        case Transferred::ReadFailed:
            return Failure(FileError::fileNotFound);
        case Transferred::Stopped:
            return CopyOutcome{CopyStatus::Stopped};
    }
    if (std::optional<FileStamp> stamp = DosGetFileTime(shell, from.Get())) {
        DosSetFileTime(shell, to.Get(), *stamp);
    }
    if (!to.Close()) {
        return Failure(FileError::diskFull);  // the data could not all be put on the disk
    }
    if (!DosReplaceFile(shell, temporary.Name(), target).ok()) {
        return Failure(FileError::fileCreationError);
    }
    temporary.Keep();  // it is the target now
    if (placeholder) {
        placeholder->Keep();
    }
    return CopyOutcome{};
}

}  // namespace kestrelon
