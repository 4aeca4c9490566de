// The program's INT 21h file calls: handles, reading and writing, deleting, renaming,
// attributes and time stamps. Same conventions as dos_calls.h: each returns DosResult with
// the DOS error code of a failed call; paths are copied into the shell's data segment; data
// moves through buffers in modelled memory (FarPtr), e.g. the copy buffer of shell_data.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/dos_attributes.h"
#include "platform/dos/dos_result.h"
#include "platform/far_pointer.h"
#include "platform/services/services.h"

namespace kestrelon {

// 3Dh access codes (AL bits 0-2).
enum class OpenMode : uint8_t {
    Read = 0x00,
    Write = 0x01,
    ReadWrite = 0x02,
};

// 42h origins (AL).
enum class SeekFrom : uint8_t {
    Start = 0x00,
    Current = 0x01,
    End = 0x02,
};

// What a handle is open on (4400h, DX bit 7).
enum class HandleTarget : uint8_t { File, Device };

// 5700h's stamp: DOS packed time and date words.
struct FileStamp {
    uint16_t time = 0;
    uint16_t date = 0;
    bool operator==(const FileStamp&) const = default;
};

// 3Dh, 3Ch, 5Bh: a handle. 5Bh fails with FileExists when the name exists (on a kernel without
// 5Bh the call fails with InvalidFunction).
DosResult<uint16_t> DosOpen(const Services& services, std::string_view path, OpenMode mode);
DosResult<uint16_t> DosCreate(const Services& services, std::string_view path,
                              uint8_t attributes = 0);
DosResult<uint16_t> DosCreateNew(const Services& services, std::string_view path,
                                 uint8_t attributes = 0);
// 3Fh, 40h: the bytes moved (fewer than asked at the end of a file or a full disk; a write of
// 0 bytes truncates at the file position).
DosResult<uint16_t> DosRead(const Services& services, uint16_t handle, FarPtr buffer,
                            uint16_t count);
DosResult<uint16_t> DosWrite(const Services& services, uint16_t handle, FarPtr buffer,
                             uint16_t count);
DosResult<void> DosClose(const Services& services, uint16_t handle);
// 42h: the new position from the start of the file.
DosResult<uint32_t> DosSeek(const Services& services, uint16_t handle, int32_t offset,
                            SeekFrom from);
// 6Fh, the kernel's own: up to `count` bytes from the position of handle `from` to that of
// handle `to`, copied by the host, both positions moved on as by 3Fh and 40h. Fewer than asked
// at the end of the source or on a full disk; InvalidFunction where the kernel will not copy
// so (a device, another file system, a kernel without 6Fh): copy through 3Fh and 40h instead.
DosResult<uint32_t> DosCopyRange(const Services& services, uint16_t from, uint16_t to,
                                 uint32_t count);
// 41h, 56h (the rename never replaces an existing name and never crosses drives).
DosResult<void> DosDelete(const Services& services, std::string_view path);
DosResult<void> DosRename(const Services& services, std::string_view from, std::string_view to);
// 4300h, 4301h.
DosResult<uint8_t> DosGetAttributes(const Services& services, std::string_view path);
DosResult<void> DosSetAttributes(const Services& services, std::string_view path,
                                 uint8_t attributes);
// 4400h: what a handle is open on.
DosResult<HandleTarget> DosHandleTarget(const Services& services, uint16_t handle);
// 5700h, 5701h on an open handle.
DosResult<FileStamp> DosGetFileStamp(const Services& services, uint16_t handle);
DosResult<void> DosSetFileStamp(const Services& services, uint16_t handle, FileStamp stamp);

}  // namespace kestrelon
