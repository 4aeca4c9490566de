// Reading a file through DOS's handle functions, into the shell's copy buffer.
#include "commands/dos_file_reader.h"

#include <algorithm>

#include "commands/command_context.h"
#include "platform/services/dos_file_calls.h"
#include "platform/services/dos_replace_calls.h"
#include "platform/services/shell_data.h"

namespace kestrelon {
namespace {

// The kernel takes a seek distance as signed, so a position past 2 GiB is reached in two
// steps.
constexpr uint32_t kLongestSeek = 0x7FFFFFFF;

}  // namespace

std::optional<DosFileReader> DosFileReader::Open(CommandContext& shell, std::string_view name) {
    DosResult<uint16_t> handle = DosOpen(shell.services, name, OpenMode::Read);
    if (!handle.ok()) {
        return std::nullopt;
    }
    DosFileReader reader(shell, handle.value());
    const DosResult<HandleTarget> target = DosHandleTarget(shell.services, reader.handle_);
    if (!target.ok() || target.value() == HandleTarget::Device) {
        return std::nullopt;
    }
    if (DosResult<FileIdentity> file = DosFileIdentity(shell.services, reader.handle_); file.ok()) {
        reader.size_ = file.value().size;
        return reader;
    }
    DosResult<uint32_t> end = DosSeek(shell.services, reader.handle_, 0, SeekFrom::End);
    reader.size_ = end.ok() ? end.value() : 0;
    return reader;
}

DosFileReader::DosFileReader(DosFileReader&& other) noexcept
    : shell_(other.shell_), handle_(other.handle_), size_(other.size_), open_(other.open_) {
    other.open_ = false;
}

DosFileReader::~DosFileReader() {
    if (open_) {
        (void)DosClose(shell_->services, handle_);
    }
}

bool DosFileReader::Seek(uint32_t offset) {
    const Services& services = shell_->services;
    if (offset <= kLongestSeek) {
        return DosSeek(services, handle_, static_cast<int32_t>(offset), SeekFrom::Start).ok();
    }
    return DosSeek(services, handle_, static_cast<int32_t>(kLongestSeek), SeekFrom::Start).ok() &&
           DosSeek(services, handle_, static_cast<int32_t>(offset - kLongestSeek),
                   SeekFrom::Current)
               .ok();
}

std::optional<size_t> DosFileReader::ReadAt(uint32_t offset, std::span<uint8_t> into) {
    if (!Seek(offset)) {
        return std::nullopt;
    }
    const FarPtr buffer{shell_->copyBufferSegment, 0};
    const auto wanted =
        static_cast<uint16_t>(std::min<size_t>(into.size(), shell_data::kCopyBufferBytes));
    DosResult<uint16_t> count = DosRead(shell_->services, handle_, buffer, wanted);
    if (!count.ok()) {
        return std::nullopt;
    }
    const size_t got = std::min<size_t>(count.value(), wanted);
    shell_->machine.memory.ReadBlock(buffer, into.first(got));
    return got;
}

}  // namespace kestrelon
