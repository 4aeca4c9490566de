// A file opened for reading through DOS (3D00h, 4200h/4202h, 3Fh, 3Eh), read in pieces into
// the shell's read buffer. The file is closed when the reader goes, on every way out.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kestrelon {

struct CommandContext;

class DosFileReader {
  public:
    // Opens the name for reading; nothing when DOS refuses it or opens a device by it (CON,
    // PRN, NUL), which is no file to show. The size is the file's real one (71A6h, in 64
    // bits); where DOS cannot describe the handle, a seek to the end gives it.
    static std::optional<DosFileReader> Open(CommandContext& shell, std::string_view name);

    DosFileReader(DosFileReader&& other) noexcept;
    DosFileReader& operator=(DosFileReader&&) = delete;
    DosFileReader(const DosFileReader&) = delete;
    DosFileReader& operator=(const DosFileReader&) = delete;
    ~DosFileReader();

    // Past 4 GiB - 1 only the first 4 GiB can be read: DOS's file pointer has 32 bits.
    uint64_t Size() const { return size_; }

    // Up to into.size() bytes (at most the copy buffer) from the offset; the count read, or
    // nothing when DOS fails the seek or the read. The bytes pass through the copy buffer.
    std::optional<size_t> ReadAt(uint32_t offset, std::span<uint8_t> into);

  private:
    DosFileReader(CommandContext& shell, uint16_t handle) : shell_(&shell), handle_(handle) {}
    bool Seek(uint32_t offset);

    CommandContext* shell_;
    uint16_t handle_;
    uint64_t size_ = 0;
    bool open_ = true;
};

}  // namespace kestrelon
