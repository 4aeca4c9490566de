// The calls that let a file be rewritten safely: 6Eh, the kernel's own, puts a finished file
// in the place of an existing one of the same directory in one step; 71A6h (DOS 7) tells
// which file a handle reaches, so that two names of one file (a link, ".\", another case) are
// known to be one.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/dos_result.h"
#include "platform/services/services.h"

namespace kestrelon {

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
