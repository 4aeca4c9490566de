// Thin INT 21h wrappers for the file commands.
#include "commands/file_calls.h"

#include <algorithm>

#include "screen/pc_hardware.h"
#include "screen/service_call.h"
#include "screen/shell.h"

namespace kestrelon {
namespace {

constexpr size_t kPathAreaSize = 128;
constexpr uint16_t kFileInfoSize = 52;

enum class FileFunction : uint16_t {
    MakeDirectory = 0x3900,
    CreateFile = 0x3C00,
    CreateNewFile = 0x5B00,
    OpenFile = 0x3D00,
    CloseFile = 0x3E00,
    ReadFile = 0x3F00,
    WriteFile = 0x4000,
    DeleteFile = 0x4100,
    GetAttributes = 0x4300,
    RenameFile = 0x5600,
    GetFileTime = 0x5700,
    SetFileTime = 0x5701,
    ReplaceFile = 0x6E00,
    FileInfoByHandle = 0x71A6,
};

Registers CallDos(Shell& shell, FileFunction function, auto&& setup) {
    return CallService(shell.machine, kDosInterrupt, [&](Registers& cpu) {
        cpu.ax = static_cast<uint16_t>(function);
        cpu.ds = shell.dataSegment;
        cpu.es = shell.dataSegment;
        setup(cpu);
    });
}

DosReply ReplyOf(const Registers& out) {
    return DosReply{out.Carry(), out.ax};
}

// A path in a scratch area of the resident data; one too long for it is not passed on at all
// (a cut path could reach another file).
std::optional<FarPtr> PlacePath(Shell& shell, uint16_t offset, std::string_view text) {
    text = text.substr(0, text.find('\0'));
    if (text.size() >= kPathAreaSize) {
        return std::nullopt;
    }
    shell.machine.memory.WriteString(shell.Data(offset), text);
    return shell.Data(offset);
}

constexpr DosReply kPathTooLong{true, kDosPathNotFound};

DosReply PathCall(Shell& shell, FileFunction function, std::string_view path, uint16_t ax = 0,
                  uint16_t cx = 0) {
    std::optional<FarPtr> text = PlacePath(shell, shell_data::kPath, path);
    if (!text) {
        return kPathTooLong;
    }
    return ReplyOf(CallDos(shell, function, [&](Registers& cpu) {
        cpu.ax.SetLow(static_cast<uint8_t>(ax));
        cpu.dx = text->offset;
        cpu.cx = cx;
    }));
}

DosReply TwoPathCall(Shell& shell, FileFunction function, std::string_view from,
                     std::string_view to) {
    std::optional<FarPtr> first = PlacePath(shell, shell_data::kPath, from);
    std::optional<FarPtr> second = PlacePath(shell, shell_data::kSecondPath, to);
    if (!first || !second) {
        return kPathTooLong;
    }
    return ReplyOf(CallDos(shell, function, [&](Registers& cpu) {
        cpu.dx = first->offset;
        cpu.di = second->offset;
    }));
}

DosReply Transfer(Shell& shell, FileFunction function, uint16_t handle, FarPtr buffer,
                  uint16_t count) {
    return ReplyOf(CallDos(shell, function, [&](Registers& cpu) {
        cpu.bx = handle;
        cpu.cx = count;
        cpu.ds = buffer.segment;
        cpu.dx = buffer.offset;
    }));
}

}  // namespace

DosReply DosOpenFile(Shell& shell, std::string_view path, OpenMode mode) {
    return PathCall(shell, FileFunction::OpenFile, path, static_cast<uint8_t>(mode));
}

DosReply DosCreateFile(Shell& shell, std::string_view path, uint8_t attributes) {
    return PathCall(shell, FileFunction::CreateFile, path, 0, attributes);
}

DosReply DosCreateNewFile(Shell& shell, std::string_view path, uint8_t attributes) {
    return PathCall(shell, FileFunction::CreateNewFile, path, 0, attributes);
}

DosReply DosReadFile(Shell& shell, uint16_t handle, FarPtr into, uint16_t count) {
    return Transfer(shell, FileFunction::ReadFile, handle, into, count);
}

DosReply DosWriteFile(Shell& shell, uint16_t handle, FarPtr from, uint16_t count) {
    return Transfer(shell, FileFunction::WriteFile, handle, from, count);
}

DosReply DosCloseFile(Shell& shell, uint16_t handle) {
    return ReplyOf(
        CallDos(shell, FileFunction::CloseFile, [&](Registers& cpu) { cpu.bx = handle; }));
}

std::optional<FileStamp> DosGetFileTime(Shell& shell, uint16_t handle) {
    Registers out =
        CallDos(shell, FileFunction::GetFileTime, [&](Registers& cpu) { cpu.bx = handle; });
    if (out.Carry()) {
        return std::nullopt;
    }
    return FileStamp{out.cx, out.dx};
}

DosReply DosSetFileTime(Shell& shell, uint16_t handle, FileStamp stamp) {
    return ReplyOf(CallDos(shell, FileFunction::SetFileTime, [&](Registers& cpu) {
        cpu.bx = handle;
        cpu.cx = stamp.time;
        cpu.dx = stamp.date;
    }));
}

std::optional<FileIdentity> DosFileIdentity(Shell& shell, uint16_t handle) {
    FarPtr info = shell.Data(shell_data::kFileInfo);
    Registers out = CallDos(shell, FileFunction::FileInfoByHandle, [&](Registers& cpu) {
        cpu.bx = handle;
        cpu.dx = info.offset;
    });
    if (out.Carry()) {
        return std::nullopt;
    }
    const Memory& memory = shell.machine.memory;
    auto get32 = [&](uint16_t offset) {
        return uint32_t{memory.Read16(info + offset)} |
               (uint32_t{memory.Read16(info + static_cast<uint16_t>(offset + 2))} << 16);
    };
    static_assert(kFileInfoSize == 0x34);
    return FileIdentity{get32(0x1C), (uint64_t{get32(0x2C)} << 32) | get32(0x30),
                        (uint64_t{get32(0x20)} << 32) | get32(0x24)};
}

DosReply DosDeleteFile(Shell& shell, std::string_view path) {
    return PathCall(shell, FileFunction::DeleteFile, path);
}

DosReply DosRenameFile(Shell& shell, std::string_view from, std::string_view to) {
    return TwoPathCall(shell, FileFunction::RenameFile, from, to);
}

DosReply DosReplaceFile(Shell& shell, std::string_view from, std::string_view to) {
    return TwoPathCall(shell, FileFunction::ReplaceFile, from, to);
}

DosReply DosMakeDirectory(Shell& shell, std::string_view path) {
    return PathCall(shell, FileFunction::MakeDirectory, path);
}

DosReply DosGetAttributes(Shell& shell, std::string_view path) {
    return PathCall(shell, FileFunction::GetAttributes, path);
}

}  // namespace kestrelon
