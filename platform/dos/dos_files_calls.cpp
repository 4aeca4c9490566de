// Drives, directories and file handles: the typed functions behind INT 21h 0Eh, 19h, 36h,
// 39h-43h, 47h, 56h, 57h, 5Ah, 5Bh and the kernel's own 6Eh and 6Fh. Handles index the running
// program's handle table in its PSP, which holds indexes into the system file table; device
// names open DOS's devices. Every back-end call goes through the critical-error path but 6Fh's,
// which refuses instead, so that the read and write that stand in for it raise the fault.
#include <algorithm>
#include <vector>

#include "platform/bios/printer_service_codes.h"
#include "platform/dos/dos_kernel.h"
#include "platform/dos/dos_layout.h"
#include "platform/dos/host_attributes.h"

namespace kestrelon {

namespace {

std::string_view LastComponent(std::string_view path) {
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

bool Readable(OpenAccess access) {
    return access != OpenAccess::Write;
}
bool Writable(OpenAccess access) {
    return access != OpenAccess::Read;
}

}  // namespace

// --- Drives and directories ----------------------------------------------------------------

uint8_t Dos::SelectDrive(uint8_t drive) {
    files_.SelectDrive(drive);
    return files_.LastDrive();
}

uint8_t Dos::CurrentDrive() {
    return files_.CurrentDrive();
}

DosResult<std::string> Dos::CurrentDirectory(uint8_t drive) {
    return WithCriticalErrors([&] { return files_.CurrentDirectory(drive); }, DiskArea::Directory);
}

DosResult<void> Dos::ChangeDirectory(std::string_view path) {
    return WithCriticalErrors([&] { return files_.ChangeDirectory(path); }, DiskArea::Directory);
}

DosResult<void> Dos::MakeDirectory(std::string_view path) {
    return WithCriticalErrors([&] { return files_.MakeDirectory(path); }, DiskArea::Directory);
}

DosResult<void> Dos::RemoveDirectory(std::string_view path) {
    return WithCriticalErrors([&] { return files_.RemoveDirectory(path); }, DiskArea::Directory);
}

DosResult<DiskSpace> Dos::FreeSpace(uint8_t drive) {
    return WithCriticalErrors([&] { return files_.FreeSpace(drive); }, DiskArea::Fat);
}

DosResult<void> Dos::DeleteFile(std::string_view path) {
    return WithCriticalErrors([&] { return files_.Delete(path); }, DiskArea::Directory);
}

DosResult<void> Dos::RenameFile(std::string_view from, std::string_view to) {
    return WithCriticalErrors([&] { return files_.Rename(from, to); }, DiskArea::Directory);
}

DosResult<void> Dos::ReplaceFile(std::string_view from, std::string_view to) {
    return WithCriticalErrors([&] { return files_.Replace(from, to); }, DiskArea::Directory);
}

DosResult<uint8_t> Dos::GetAttributes(std::string_view path) {
    return WithCriticalErrors([&] { return files_.GetAttributes(path); }, DiskArea::Directory);
}

DosResult<void> Dos::SetAttributes(std::string_view path, uint8_t attributes) {
    return WithCriticalErrors([&] { return files_.SetAttributes(path, attributes); },
                              DiskArea::Directory);
}

// --- Handles -------------------------------------------------------------------------------

FarPtr Dos::HandleSlot(uint16_t psp, uint16_t handle) const {
    return FarPtr{psp, static_cast<uint16_t>(dos::psp::kHandleTable + handle)};
}

OpenFileEntry* Dos::FileOf(uint16_t handle) {
    if (handle >= dos::psp::kHandleSlots) {
        return nullptr;
    }
    uint8_t index = machine_.memory.Read8(HandleSlot(currentPsp_, handle));
    return index == kUnusedHandle ? nullptr : openFiles_.At(index);
}

DosResult<uint16_t> Dos::AttachHandle(OpenFileEntry entry) {
    for (uint16_t handle = 0; handle < dos::psp::kHandleSlots; ++handle) {
        FarPtr slot = HandleSlot(currentPsp_, handle);
        if (machine_.memory.Read8(slot) != kUnusedHandle) {
            continue;
        }
        std::optional<uint8_t> index = openFiles_.Add(std::move(entry));
        if (!index) {
            return DosError::TooManyOpenFiles;
        }
        machine_.memory.Write8(slot, *index);
        return handle;
    }
    return DosError::TooManyOpenFiles;
}

void Dos::CloseAllHandles(uint16_t psp) {
    for (uint16_t handle = 0; handle < dos::psp::kHandleSlots; ++handle) {
        FarPtr slot = HandleSlot(psp, handle);
        uint8_t index = machine_.memory.Read8(slot);
        if (index != kUnusedHandle) {
            openFiles_.Release(index);
            machine_.memory.Write8(slot, kUnusedHandle);
        }
    }
}

void Dos::InheritHandles(uint16_t parent, uint16_t child) {
    for (uint16_t handle = 0; handle < dos::psp::kHandleSlots; ++handle) {
        uint8_t index = machine_.memory.Read8(HandleSlot(parent, handle));
        if (index != kUnusedHandle && openFiles_.At(index) != nullptr) {
            openFiles_.AddReference(index);
            machine_.memory.Write8(HandleSlot(child, handle), index);
        }
    }
}

DosResult<uint16_t> Dos::CreateFile(std::string_view path, uint8_t attributes) {
    if (std::optional<DosDevice> device = DeviceNamed(LastComponent(path))) {
        return AttachHandle(OpenFileEntry{std::nullopt, *device, OpenAccess::ReadWrite});
    }
    HostFile file = TRY(
        WithCriticalErrors([&] { return files_.Create(path, attributes); }, DiskArea::Directory));
    return AttachHandle(OpenFileEntry{std::move(file), DosDevice::Disk, OpenAccess::ReadWrite});
}

DosResult<uint16_t> Dos::CreateNewFile(std::string_view path, uint8_t attributes) {
    if (std::optional<DosDevice> device = DeviceNamed(LastComponent(path))) {
        return AttachHandle(OpenFileEntry{std::nullopt, *device, OpenAccess::ReadWrite});
    }
    HostFile file = TRY(WithCriticalErrors([&] { return files_.CreateNew(path, attributes); },
                                           DiskArea::Directory));
    return AttachHandle(OpenFileEntry{std::move(file), DosDevice::Disk, OpenAccess::ReadWrite});
}

DosResult<TemporaryHandle> Dos::CreateTemporaryFile(std::string_view directory,
                                                    uint8_t attributes) {
    NewTemporaryFile file = TRY(WithCriticalErrors(
        [&] { return files_.CreateTemporary(directory, attributes); }, DiskArea::Directory));
    DosResult<uint16_t> handle =
        AttachHandle(OpenFileEntry{std::move(file.file), DosDevice::Disk, OpenAccess::ReadWrite});
    if (!handle.ok()) {
        (void)files_.Delete(file.path);
        return handle.error();
    }
    return TemporaryHandle{handle.value(), std::move(file.path)};
}

DosResult<uint16_t> Dos::OpenFile(std::string_view path, OpenAccess access) {
    if (std::optional<DosDevice> device = DeviceNamed(LastComponent(path))) {
        return AttachHandle(OpenFileEntry{std::nullopt, *device, access});
    }
    HostFile file =
        TRY(WithCriticalErrors([&] { return files_.Open(path, access); }, DiskArea::Directory));
    return AttachHandle(OpenFileEntry{std::move(file), DosDevice::Disk, access});
}

DosResult<void> Dos::CloseFile(uint16_t handle) {
    if (FileOf(handle) == nullptr) {
        return DosError::InvalidHandle;
    }
    FarPtr slot = HandleSlot(currentPsp_, handle);
    openFiles_.Release(machine_.memory.Read8(slot));
    machine_.memory.Write8(slot, kUnusedHandle);
    return {};
}

DosResult<uint16_t> Dos::ReadFile(uint16_t handle, FarPtr into, uint16_t count) {
    OpenFileEntry* open = FileOf(handle);
    if (open == nullptr) {
        return DosError::InvalidHandle;
    }
    if (!Readable(open->access)) {
        return DosError::AccessDenied;
    }
    if (!open->file) {
        return ReadDevice(open->device, into, count);
    }
    HostFile& file = *open->file;
    // Straight into modelled memory; a block that wraps its segment goes through a buffer.
    if (std::span<uint8_t> block = machine_.memory.Contiguous(into, count); !block.empty()) {
        const size_t read =
            TRY(WithCriticalErrors([&] { return file.Read(block); }, DiskArea::Data));
        return static_cast<uint16_t>(read);
    }
    std::vector<uint8_t> buffer(count);
    const size_t read = TRY(WithCriticalErrors([&] { return file.Read(buffer); }, DiskArea::Data));
    machine_.memory.WriteBlock(into, std::span<const uint8_t>(buffer.data(), read));
    return static_cast<uint16_t>(read);
}

DosResult<uint16_t> Dos::WriteFile(uint16_t handle, FarPtr from, uint16_t count) {
    OpenFileEntry* open = FileOf(handle);
    if (open == nullptr) {
        return DosError::InvalidHandle;
    }
    if (!Writable(open->access)) {
        return DosError::AccessDenied;
    }
    if (!open->file) {
        return WriteDevice(open->device, from, count);
    }
    HostFile& file = *open->file;
    if (count == 0) {
        TRY(WithCriticalErrors([&] { return file.Truncate(); }, DiskArea::Data));
        open->written = true;
        return uint16_t{0};
    }
    std::vector<uint8_t> buffer;
    std::span<const uint8_t> bytes = machine_.memory.Contiguous(from, count);
    if (bytes.empty()) {
        buffer.resize(count);
        machine_.memory.ReadBlock(from, buffer);
        bytes = buffer;
    }
    const size_t written =
        TRY(WithCriticalErrors([&] { return file.Write(bytes); }, DiskArea::Data));
    open->written = true;
    return static_cast<uint16_t>(written);
}

DosResult<uint32_t> Dos::SeekFile(uint16_t handle, int32_t offset, SeekOrigin origin) {
    OpenFileEntry* open = FileOf(handle);
    if (open == nullptr) {
        return DosError::InvalidHandle;
    }
    if (!open->file) {
        return uint32_t{0};
    }
    const uint64_t position = TRY(open->file->Seek(offset, origin));
    // DOS positions are 32 bits; a host file past 4 GiB - 1 shows its position clamped.
    return static_cast<uint32_t>(std::min<uint64_t>(position, 0xFFFFFFFFu));
}

DosResult<uint32_t> Dos::CopyRange(uint16_t from, uint16_t to, uint32_t count) {
    OpenFileEntry* source = FileOf(from);
    OpenFileEntry* target = FileOf(to);
    if (source == nullptr || target == nullptr) {
        return DosError::InvalidHandle;
    }
    if (!Readable(source->access) || !Writable(target->access)) {
        return DosError::AccessDenied;
    }
    if (!source->file || !target->file) {
        return DosError::InvalidFunction;  // a device: only 3Fh and 40h reach it
    }
    const uint64_t copied = TRY(source->file->CopyTo(*target->file, count));
    if (copied > 0) {
        target->written = true;
    }
    return static_cast<uint32_t>(copied);
}

DosResult<std::pair<uint16_t, uint16_t>> Dos::GetFileTime(uint16_t handle) {
    OpenFileEntry* open = FileOf(handle);
    if (open == nullptr) {
        return DosError::InvalidHandle;
    }
    if (!open->file) {
        return std::pair<uint16_t, uint16_t>{0, 0};
    }
    return open->file->GetTimestamp();
}

DosResult<void> Dos::SetFileTime(uint16_t handle, uint16_t time, uint16_t date) {
    OpenFileEntry* open = FileOf(handle);
    if (open == nullptr) {
        return DosError::InvalidHandle;
    }
    if (!open->file) {
        return {};
    }
    HostFile& file = *open->file;
    return WithCriticalErrors([&] { return file.SetTimestamp(time, date); }, DiskArea::Directory);
}

DosResult<uint16_t> Dos::DeviceInformation(uint16_t handle) {
    constexpr uint16_t kNotWritten = 0x0040;
    const OpenFileEntry* open = FileOf(handle);
    if (open == nullptr) {
        return DosError::InvalidHandle;
    }
    if (!open->file) {
        return DeviceInformationOf(open->device);
    }
    return static_cast<uint16_t>(open->file->Drive() | (open->written ? 0 : kNotWritten));
}

DosResult<HandleFileInfo> Dos::FileInfo(uint16_t handle) {
    OpenFileEntry* open = FileOf(handle);
    if (open == nullptr) {
        return DosError::InvalidHandle;
    }
    if (!open->file) {
        return DosError::AccessDenied;  // a device has no file to describe
    }
    const HostFileInfo host = TRY(open->file->Info());
    HandleFileInfo result;
    result.attributes = host.readOnly ? AttributeBit(FileAttribute::ReadOnly) : 0;
    if (host.writeSeconds >= 0) {
        result.lastWriteTime = host::FileTimeOf(host.writeSeconds, host.writeNanoseconds);
    }
    // The host device folded into the 32-bit serial; the inode is the file index.
    result.volumeSerial =
        static_cast<uint32_t>(host.identity.device ^ (host.identity.device >> 32));
    result.size = host.size;
    result.links = static_cast<uint32_t>(std::min<uint64_t>(host.links, 0xFFFFFFFF));
    result.fileIndex = host.identity.inode;
    return result;
}

// --- Devices -------------------------------------------------------------------------------

// A serial port with nothing behind it: not ready, asked as DOS asks for a device. Retry asks
// again; any other answer fails the transfer.
DosError Dos::SerialNotReady(DosDevice device, Transfer transfer) {
    CriticalRequest request;
    request.source = FaultSource::CharacterDevice;
    request.code = CriticalCode::NotReady;
    request.transfer = transfer;
    request.deviceHeader = DeviceHeaderOf(device);
    while (RetryAfter(RaiseCriticalError(request))) {
        // nothing comes ready behind the port: the question again
    }
    return DosError::DriveNotReady;
}

DosResult<uint16_t> Dos::ReadDevice(DosDevice device, FarPtr into, uint16_t count) {
    switch (BehaviourOf(device)) {
        case DeviceBehaviour::Console:
            break;
        case DeviceBehaviour::NotReady:
            return SerialNotReady(device, Transfer::Reading);
        case DeviceBehaviour::Printer:
        case DeviceBehaviour::Empty:
            return uint16_t{0};  // no input behind NUL, AUX and the printers: end of file
    }
    std::vector<uint8_t> buffer(count);
    size_t read = ReadConsole(buffer);
    machine_.memory.WriteBlock(into, std::span<const uint8_t>(buffer.data(), read));
    return static_cast<uint16_t>(read);
}

DosResult<uint16_t> Dos::WriteDevice(DosDevice device, FarPtr from, uint16_t count) {
    switch (BehaviourOf(device)) {
        case DeviceBehaviour::Console:
            for (uint16_t i = 0; i < count; ++i) {
                BiosTeletype(machine_.memory.Read8(from + i));
            }
            return count;
        case DeviceBehaviour::NotReady:
            return SerialNotReady(device, Transfer::Writing);
        case DeviceBehaviour::Empty:
            return count;  // NUL, and AUX with nothing attached
        case DeviceBehaviour::Printer:
            break;
    }
    const uint16_t port = PrinterPortOf(device).value_or(0);
    for (uint16_t i = 0; i < count;) {
        Registers saved = machine_.cpu;
        machine_.cpu.ax.SetHigh(static_cast<uint8_t>(PrinterFunction::Print));
        machine_.cpu.ax.SetLow(machine_.memory.Read8(from + i));
        machine_.cpu.dx = port;
        machine_.Interrupt(dos::kPrinterService);
        uint8_t status = machine_.cpu.ax.High();
        machine_.cpu = saved;
        if ((status & kPrinterFailureBits) == 0) {
            ++i;
            continue;
        }
        CriticalRequest request;
        request.source = FaultSource::CharacterDevice;
        request.transfer = Transfer::Writing;
        request.deviceHeader = DeviceHeaderOf(device);
        DosError error = DosError::WriteFault;
        if ((status & ReplyBit(PrinterReply::OutOfPaper)) != 0) {
            request.code = CriticalCode::OutOfPaper;
            error = DosError::OutOfPaper;
        } else if ((status & ReplyBit(PrinterReply::TimedOut)) != 0) {
            request.code = CriticalCode::NotReady;
            error = DosError::DriveNotReady;
        } else {
            request.code = CriticalCode::WriteFault;
        }
        if (RetryAfter(RaiseCriticalError(request))) {
            continue;
        }
        return error;
    }
    return count;
}

}  // namespace kestrelon
