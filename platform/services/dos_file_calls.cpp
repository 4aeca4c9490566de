// INT 21h wrappers for file handles, deleting, renaming, attributes and time stamps.
#include "platform/services/dos_file_calls.h"

#include "platform/dos/dos_devices.h"
#include "platform/services/dos_call.h"
#include "platform/services/shell_data.h"

namespace kestrelon {

using service_detail::CallDos;
using service_detail::ErrorOf;
using service_detail::Outcome;
using service_detail::PlaceString;

namespace {

constexpr uint8_t kGet = 0x00;
constexpr uint8_t kSet = 0x01;

FarPtr PlacePath(const Services& services, std::string_view path) {
    return PlaceString(services, shell_data::kPath, kPathAreaSize, path);
}

DosResult<uint16_t> HandleCall(const Services& services, DosFunction function,
                               std::string_view path, uint8_t al, uint16_t cx) {
    FarPtr text = PlacePath(services, path);
    Registers out = CallDos(services, function, [&](Registers& cpu) {
        cpu.ax.SetLow(al);
        cpu.cx = cx;
        cpu.dx = text.offset;
    });
    if (out.Carry()) {
        return ErrorOf(out);
    }
    return out.ax.x;
}

DosResult<uint16_t> TransferCall(const Services& services, DosFunction function, uint16_t handle,
                                 FarPtr buffer, uint16_t count) {
    Registers out = CallDos(services, function, [&](Registers& cpu) {
        cpu.bx = handle;
        cpu.cx = count;
        cpu.ds = buffer.segment;
        cpu.dx = buffer.offset;
    });
    if (out.Carry()) {
        return ErrorOf(out);
    }
    return out.ax.x;
}

}  // namespace

DosResult<uint16_t> DosOpen(const Services& services, std::string_view path, OpenMode mode) {
    return HandleCall(services, DosFunction::OpenFile, path, static_cast<uint8_t>(mode), 0);
}

DosResult<uint16_t> DosCreate(const Services& services, std::string_view path, uint8_t attributes) {
    return HandleCall(services, DosFunction::CreateFile, path, 0, attributes);
}

DosResult<uint16_t> DosCreateNew(const Services& services, std::string_view path,
                                 uint8_t attributes) {
    return HandleCall(services, DosFunction::CreateNewFile, path, 0, attributes);
}

DosResult<uint16_t> DosRead(const Services& services, uint16_t handle, FarPtr buffer,
                            uint16_t count) {
    return TransferCall(services, DosFunction::ReadFile, handle, buffer, count);
}

DosResult<uint16_t> DosWrite(const Services& services, uint16_t handle, FarPtr buffer,
                             uint16_t count) {
    return TransferCall(services, DosFunction::WriteFile, handle, buffer, count);
}

DosResult<void> DosClose(const Services& services, uint16_t handle) {
    return Outcome(
        CallDos(services, DosFunction::CloseFile, [&](Registers& cpu) { cpu.bx = handle; }));
}

DosResult<uint32_t> DosSeek(const Services& services, uint16_t handle, int32_t offset,
                            SeekFrom from) {
    const auto bits = static_cast<uint32_t>(offset);
    Registers out = CallDos(services, DosFunction::SeekFile, [&](Registers& cpu) {
        cpu.ax.SetLow(static_cast<uint8_t>(from));
        cpu.bx = handle;
        cpu.cx = static_cast<uint16_t>(bits >> 16);
        cpu.dx = static_cast<uint16_t>(bits);
    });
    if (out.Carry()) {
        return ErrorOf(out);
    }
    return (uint32_t{out.dx} << 16) | out.ax.x;
}

DosResult<uint32_t> DosCopyRange(const Services& services, uint16_t from, uint16_t to,
                                 uint32_t count) {
    Registers out = CallDos(services, DosFunction::CopyRange, [&](Registers& cpu) {
        cpu.bx = from;
        cpu.si = to;
        cpu.cx = static_cast<uint16_t>(count >> 16);
        cpu.dx = static_cast<uint16_t>(count);
    });
    if (out.Carry()) {
        return ErrorOf(out);
    }
    return (uint32_t{out.dx} << 16) | out.ax.x;
}

DosResult<HandleTarget> DosHandleTarget(const Services& services, uint16_t handle) {
    Registers out = CallDos(services, DosFunction::DeviceControl, [&](Registers& cpu) {
        cpu.ax.SetLow(0x00);
        cpu.bx = handle;
    });
    if (out.Carry()) {
        return ErrorOf(out);
    }
    return (out.dx & kDeviceInformationIsDevice) != 0 ? HandleTarget::Device : HandleTarget::File;
}

DosResult<void> DosDelete(const Services& services, std::string_view path) {
    FarPtr text = PlacePath(services, path);
    return Outcome(
        CallDos(services, DosFunction::DeleteFile, [&](Registers& cpu) { cpu.dx = text.offset; }));
}

DosResult<void> DosRename(const Services& services, std::string_view from, std::string_view to) {
    FarPtr source = PlacePath(services, from);
    FarPtr target = PlaceString(services, shell_data::kSecondPath, kPathAreaSize, to);
    return Outcome(CallDos(services, DosFunction::RenameFile, [&](Registers& cpu) {
        cpu.dx = source.offset;
        cpu.di = target.offset;
    }));
}

DosResult<uint8_t> DosGetAttributes(const Services& services, std::string_view path) {
    FarPtr text = PlacePath(services, path);
    Registers out = CallDos(services, DosFunction::FileAttributes, [&](Registers& cpu) {
        cpu.ax.SetLow(kGet);
        cpu.dx = text.offset;
    });
    if (out.Carry()) {
        return ErrorOf(out);
    }
    return out.cx.Low();
}

DosResult<void> DosSetAttributes(const Services& services, std::string_view path,
                                 uint8_t attributes) {
    FarPtr text = PlacePath(services, path);
    return Outcome(CallDos(services, DosFunction::FileAttributes, [&](Registers& cpu) {
        cpu.ax.SetLow(kSet);
        cpu.cx = attributes;
        cpu.dx = text.offset;
    }));
}

DosResult<FileStamp> DosGetFileStamp(const Services& services, uint16_t handle) {
    Registers out = CallDos(services, DosFunction::FileDateTime, [&](Registers& cpu) {
        cpu.ax.SetLow(kGet);
        cpu.bx = handle;
    });
    if (out.Carry()) {
        return ErrorOf(out);
    }
    return FileStamp{out.cx, out.dx};
}

DosResult<void> DosSetFileStamp(const Services& services, uint16_t handle, FileStamp stamp) {
    return Outcome(CallDos(services, DosFunction::FileDateTime, [&](Registers& cpu) {
        cpu.ax.SetLow(kSet);
        cpu.bx = handle;
        cpu.cx = stamp.time;
        cpu.dx = stamp.date;
    }));
}

}  // namespace kestrelon
