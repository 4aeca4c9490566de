// The error values of the modelled DOS: the codes INT 21h returns in AX with carry set, and the
// device-level faults that the kernel raises as a critical error (INT 24h) before failing a call.
#pragma once

#include <cassert>
#include <cstdint>
#include <optional>

namespace kestrelon {

enum class DosError : uint8_t {
    None = 0x00,                    // no error
    InvalidFunction = 0x01,         // function or argument not supported
    FileNotFound = 0x02,            // the last name of a path does not exist
    PathNotFound = 0x03,            // a directory on the way does not exist, or a bad path
    TooManyOpenFiles = 0x04,        // no free handle
    AccessDenied = 0x05,            // read-only, a directory where a file is wanted, refused
    InvalidHandle = 0x06,           // the handle is not open
    InsufficientMemory = 0x08,      // no memory block large enough
    InvalidAccess = 0x0C,           // bad access code for an open
    InvalidDrive = 0x0F,            // no such drive letter
    RemoveCurrentDirectory = 0x10,  // the directory to remove is a current directory
    NotSameDevice = 0x11,           // a rename across drive letters
    NoMoreFiles = 0x12,             // the search found nothing (more)
    DriveNotReady = 0x15,           // a character device failed: not ready (answer Fail)
    OutOfPaper = 0x1C,              // a printer failed: out of paper (answer Fail)
    WriteFault = 0x1D,              // a character device failed a write (answer Fail)
    FileExists = 0x50,              // the name to create exists
};

// The device-level error codes of the critical-error call (low byte of DI).
enum class CriticalCode : uint8_t {
    WriteProtect = 0x00,      // the medium refuses writes (read-only file system)
    UnknownUnit = 0x01,       // no such unit
    NotReady = 0x02,          // drive not ready (its host directory is missing or unreadable)
    UnknownCommand = 0x03,    // the driver does not know the request
    CrcError = 0x04,          // data error
    BadRequestLength = 0x05,  // bad request structure length
    SeekError = 0x06,         // seek failed
    UnknownMedia = 0x07,      // unknown medium type
    SectorNotFound = 0x08,    // sector not found
    OutOfPaper = 0x09,        // printer out of paper
    WriteFault = 0x0A,        // the write failed (host EIO on a write)
    ReadFault = 0x0B,         // the read failed (host EIO on a read)
    GeneralFailure = 0x0C,    // any other device-level failure
};

struct DeviceFault {
    CriticalCode code = CriticalCode::GeneralFailure;
    uint8_t drive = 0;  // 0 = A
    bool writing = false;
    bool operator==(const DeviceFault&) const = default;
};

// A failed call: a DOS error, and for device-level faults the fault that the kernel raises as a
// critical error first (Retry repeats the call, Ignore/Fail fails it with `error`).
struct DosFailure {
    DosFailure(DosError code, std::optional<DeviceFault> deviceFault = std::nullopt)
        : error(code), fault(deviceFault) {
        assert(code != DosError::None);
    }

    DosError error;
    std::optional<DeviceFault> fault;
    bool operator==(const DosFailure&) const = default;
    // A failure is the code it fails with, whatever the fault behind it.
    bool operator==(DosError code) const { return error == code; }
};

}  // namespace kestrelon
