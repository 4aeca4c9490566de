// The DOS file functions the file commands call, as thin wrappers over INT 21h: handles
// (open, create, read, write, close, date and time, the file behind a handle) and names
// (delete, rename, replace, make directory, attributes). Paths are copied into the shell's
// resident data first.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/far_pointer.h"

namespace kestrelon {

struct Shell;

// AX of a call: its value, or the DOS error code when carry came back set.
struct DosReply {
    bool failed = false;
    uint16_t value = 0;
    bool ok() const { return !failed; }
};

inline constexpr uint16_t kDosFileNotFound = 0x02;
inline constexpr uint16_t kDosPathNotFound = 0x03;
inline constexpr uint16_t kDosAccessDenied = 0x05;
inline constexpr uint16_t kDosFileExists = 0x50;

enum class OpenMode : uint8_t { Read = 0x00, Write = 0x01, ReadWrite = 0x02 };

DosReply DosOpenFile(Shell& shell, std::string_view path, OpenMode mode);         // 3Dh: the handle
DosReply DosCreateFile(Shell& shell, std::string_view path, uint8_t attributes);  // 3Ch
// 5Bh: only a name that does not exist yet (kDosFileExists otherwise).
DosReply DosCreateNewFile(Shell& shell, std::string_view path, uint8_t attributes);
DosReply DosReadFile(Shell& shell, uint16_t handle, FarPtr into, uint16_t count);   // 3Fh: bytes
DosReply DosWriteFile(Shell& shell, uint16_t handle, FarPtr from, uint16_t count);  // 40h: bytes
DosReply DosCloseFile(Shell& shell, uint16_t handle);                               // 3Eh

struct FileStamp {
    uint16_t time = 0;
    uint16_t date = 0;
};
std::optional<FileStamp> DosGetFileTime(Shell& shell, uint16_t handle);   // 5700h
DosReply DosSetFileTime(Shell& shell, uint16_t handle, FileStamp stamp);  // 5701h

// 71A6h: the volume serial and file index of the file behind a handle; two handles reach one
// file when both agree.
struct FileIdentity {
    uint32_t volumeSerial = 0;
    uint64_t fileIndex = 0;
    uint64_t size = 0;
    bool operator==(const FileIdentity& other) const {
        return volumeSerial == other.volumeSerial && fileIndex == other.fileIndex;
    }
};
std::optional<FileIdentity> DosFileIdentity(Shell& shell, uint16_t handle);

DosReply DosDeleteFile(Shell& shell, std::string_view path);                        // 41h
DosReply DosRenameFile(Shell& shell, std::string_view from, std::string_view to);   // 56h
DosReply DosReplaceFile(Shell& shell, std::string_view from, std::string_view to);  // 6Eh
DosReply DosMakeDirectory(Shell& shell, std::string_view path);                     // 39h
DosReply DosGetAttributes(Shell& shell, std::string_view path);  // 4300h: the attribute bits

}  // namespace kestrelon
