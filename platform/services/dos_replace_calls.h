// The calls that let a file be written safely: 5Ah (DOS 3) makes a new file beside the one to
// write, under a name of DOS's choosing, which the host shows only once it is renamed (56h)
// or put in place where it can; 6Eh, the kernel's own, puts a finished file in the place of
// an existing one of the same directory in one step; 71A6h (DOS 7) tells which file a handle
// reaches, so that two names of one file (a link, ".\", another case) are known to be one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos_result.h"
#include "platform/services/services.h"

namespace kestrelon {

// `directory` ends in '\' or ':', or is empty for the current directory.
struct TemporaryFileHandle {
    uint16_t handle = 0;
    std::string path;  // the directory and the name DOS chose
};
DosResult<TemporaryFileHandle> DosCreateTemporary(const Services& services,
                                                  std::string_view directory,
                                                  uint8_t attributes = 0);

DosResult<void> DosReplace(const Services& services, std::string_view from, std::string_view to);

// From BY_HANDLE_FILE_INFORMATION: two handles reach one file when serial and index agree.
struct FileIdentity {
    uint32_t volumeSerial = 0;
    uint64_t fileIndex = 0;
    uint64_t size = 0;
    bool SameFile(const FileIdentity& other) const {
        return volumeSerial == other.volumeSerial && fileIndex == other.fileIndex;
    }
};
// The 52-byte answer goes to the data segment's 47h area, read as soon as the call returns.
DosResult<FileIdentity> DosFileIdentity(const Services& services, uint16_t handle);

}  // namespace kestrelon
