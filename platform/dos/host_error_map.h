// How a failed host call becomes a DOS failure: the DOS error code, and for device-level causes
// (read-only file system, I/O error, a vanished medium) the fault raised as a critical error.
#pragma once

#include <cstdint>

#include "platform/dos/dos_error.h"

namespace kestrelon::host {

// Which part of a path the failed call was about: a missing directory on the way is "path not
// found", a missing last name "file not found".
enum class PathPart : uint8_t { Directory, LastName };
enum class Direction : uint8_t { Reading, Writing };

struct CallContext {
    uint8_t drive = 0;  // 0 = A
    PathPart part = PathPart::LastName;
    Direction direction = Direction::Reading;
};

DosFailure FailureFromErrno(int error, const CallContext& context);

// The drive's directory is missing or unreadable.
DosFailure NotReady(uint8_t drive, Direction direction);

}  // namespace kestrelon::host
