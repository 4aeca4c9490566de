// Reading a file through DOS's handle functions.
#include "commands/dos_file_reader.h"

#include <algorithm>

#include "screen/pc_hardware.h"
#include "screen/service_call.h"
#include "screen/shell.h"

namespace kestrelon {
namespace {

enum class FileFunction : uint8_t {
    Open = 0x3D,
    Close = 0x3E,
    Read = 0x3F,
    Seek = 0x42,
};

enum class SeekFrom : uint8_t { Start = 0x00, Current = 0x01, End = 0x02 };

constexpr uint8_t kReadAccess = 0x00;
constexpr size_t kPathAreaSize = 128;
// The kernel takes a seek distance as signed, so a position past 2 GiB is reached in two
// steps.
constexpr uint32_t kLongestSeek = 0x7FFFFFFF;

Registers CallDos(Shell& shell, FileFunction function, uint8_t al, auto&& setup) {
    return CallService(shell.machine, kDosInterrupt, [&](Registers& cpu) {
        cpu.ax.SetHigh(static_cast<uint8_t>(function));
        cpu.ax.SetLow(al);
        cpu.ds = shell.dataSegment;
        setup(cpu);
    });
}

std::optional<uint32_t> SeekTo(Shell& shell, uint16_t handle, SeekFrom from, uint32_t distance) {
    Registers out =
        CallDos(shell, FileFunction::Seek, static_cast<uint8_t>(from), [&](Registers& cpu) {
            cpu.bx = handle;
            cpu.cx = static_cast<uint16_t>(distance >> 16);
            cpu.dx = static_cast<uint16_t>(distance);
        });
    if (out.Carry()) {
        return std::nullopt;
    }
    return uint32_t{out.dx} << 16 | out.ax;
}

}  // namespace

std::optional<DosFileReader> DosFileReader::Open(Shell& shell, std::string_view name) {
    name = name.substr(0, std::min(name.find('\0'), kPathAreaSize - 1));
    const FarPtr text = shell.Data(shell_data::kPath);
    shell.machine.memory.WriteString(text, name);
    Registers out = CallDos(shell, FileFunction::Open, kReadAccess,
                            [&](Registers& cpu) { cpu.dx = text.offset; });
    if (out.Carry()) {
        return std::nullopt;
    }
    DosFileReader reader(shell, out.ax);
    reader.size_ = SeekTo(shell, reader.handle_, SeekFrom::End, 0).value_or(0);
    return reader;
}

DosFileReader::DosFileReader(DosFileReader&& other) noexcept
    : shell_(other.shell_), handle_(other.handle_), size_(other.size_), open_(other.open_) {
    other.open_ = false;
}

DosFileReader::~DosFileReader() {
    if (open_) {
        CallDos(*shell_, FileFunction::Close, 0, [&](Registers& cpu) { cpu.bx = handle_; });
    }
}

bool DosFileReader::Seek(uint32_t offset) {
    if (offset <= kLongestSeek) {
        return SeekTo(*shell_, handle_, SeekFrom::Start, offset).has_value();
    }
    return SeekTo(*shell_, handle_, SeekFrom::Start, kLongestSeek) &&
           SeekTo(*shell_, handle_, SeekFrom::Current, offset - kLongestSeek);
}

std::optional<size_t> DosFileReader::ReadAt(uint32_t offset, std::span<uint8_t> into) {
    if (!Seek(offset)) {
        return std::nullopt;
    }
    const FarPtr buffer = shell_->Data(shell_data::kReadBuffer);
    const auto wanted =
        static_cast<uint16_t>(std::min<size_t>(into.size(), shell_data::kReadBufferSize));
    Registers out = CallDos(*shell_, FileFunction::Read, 0, [&](Registers& cpu) {
        cpu.bx = handle_;
        cpu.cx = wanted;
        cpu.dx = buffer.offset;
    });
    if (out.Carry()) {
        return std::nullopt;
    }
    const size_t count = std::min<size_t>(out.ax, wanted);
    shell_->machine.memory.ReadBlock(buffer, into.first(count));
    return count;
}

}  // namespace kestrelon
