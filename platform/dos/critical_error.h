// The critical-error convention (INT 24h): how DOS asks about a device fault, and DOS's own
// handler, which asks "Abort, Retry, Ignore, Fail?" at the cursor.
//
// Registers passed: AH bit 7 clear for a disk (AL = drive, 0 = A; bit 0 = writing; bits 1-2 =
// area; bits 3-5 = Fail, Retry and Ignore allowed), set for a character device (BP:SI = its
// header); the low byte of DI = the error code. The handler answers in AL.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/dos_error.h"
#include "platform/far_pointer.h"

namespace kestrelon {

class Machine;

enum class CriticalAction : uint8_t {
    Ignore = 0x00,
    Retry = 0x01,
    Abort = 0x02,  // end the program that made the call
    Fail = 0x03,
};

// Where on the disk the failing transfer was (AH bits 1-2).
enum class DiskArea : uint8_t {
    System = 0x00,
    Fat = 0x01,
    Directory = 0x02,
    Data = 0x03,
};

enum class FaultSource : uint8_t { Disk, CharacterDevice };
enum class Transfer : uint8_t { Reading, Writing };

struct CriticalRequest {
    FaultSource source = FaultSource::Disk;
    CriticalCode code = CriticalCode::GeneralFailure;
    uint8_t drive = 0;  // 0 = A
    Transfer transfer = Transfer::Reading;
    DiskArea area = DiskArea::Data;
    FarPtr deviceHeader;  // the block device for a disk, the device itself otherwise
};

// AH bit 0: the transfer was a write; bit 7: the fault is a character device's, not a disk's.
inline constexpr uint8_t kCriticalWritingBit = 0x01;
inline constexpr uint8_t kCriticalDeviceBit = 0x80;
// AH bits 3-5: the answers this DOS accepts.
inline constexpr uint8_t kAllowFailRetryIgnore = 0x38;

// Calls the handler through the INT 24h vector with the registers of the convention and
// returns its answer. Every register but AL comes back as it was.
CriticalAction CallCriticalHandler(Machine& machine, const CriticalRequest& request);

// DOS's own INT 24h handler: the question through INT 10h 0Eh, the answer through INT 16h 00h.
void DefaultCriticalHandler(Machine& machine);

// The first line of DOS's question, e.g. "Not ready reading drive C".
std::string CriticalQuestion(const Machine& machine);

}  // namespace kestrelon
