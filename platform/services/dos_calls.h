// The program's INT 21h calls for drives, directories, searches, names and the clock: each
// loads the registers, calls through the vector table (so the program's own DOS hook sees it)
// and returns what DOS answered. A call that can fail returns DosResult, whose error() is the
// code DOS left in AX with carry set; callers choose their message from it. Strings passed in
// are copied into the shell's data segment first (path, then secondPath), cut to fit with
// their zero; answers are read back from there.
//
// Drive numbers: `drive` arguments of 0Eh and the value of 19h count from 0 = A; those of
// 36h and 47h from 1 = A, with 0 = the current drive, as DOS takes them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos_attributes.h"
#include "platform/dos/dos_result.h"
#include "platform/far_pointer.h"
#include "platform/services/services.h"

namespace kestrelon {

enum class DosFunction : uint8_t {
    SelectDisk = 0x0E,
    GetCurrentDrive = 0x19,
    SetDta = 0x1A,
    ParseFilename = 0x29,
    GetDate = 0x2A,
    SetDate = 0x2B,
    GetTime = 0x2C,
    SetTime = 0x2D,
    GetDta = 0x2F,
    KeepResident = 0x31,  // end, keeping DX paragraphs
    GetFreeSpace = 0x36,
    MakeDirectory = 0x39,
    RemoveDirectory = 0x3A,
    ChangeDirectory = 0x3B,
    CreateFile = 0x3C,
    OpenFile = 0x3D,
    CloseFile = 0x3E,
    ReadFile = 0x3F,
    WriteFile = 0x40,
    DeleteFile = 0x41,
    SeekFile = 0x42,
    FileAttributes = 0x43,  // AL 00h get, 01h set
    DeviceControl = 0x44,   // AL 00h: a handle's device information
    GetCurrentDirectory = 0x47,
    ModifyMemoryBlock = 0x4A,  // ES = the block, BX = paragraphs
    LoadAndExecute = 0x4B,     // AL 00h: DS:DX the name, ES:BX the parameter block
    TerminateWithCode = 0x4C,  // AL = the exit code
    FindFirst = 0x4E,
    FindNext = 0x4F,
    RenameFile = 0x56,
    FileDateTime = 0x57,  // AL 00h get, 01h set
    CreateTemporaryFile = 0x5A,
    CreateNewFile = 0x5B,
    ReplaceFile = 0x6E,  // the kernel's own: a finished file takes an existing one's place
    CopyRange = 0x6F,    // the kernel's own: bytes from one handle to another, host to host
    // DOS 7; AL 60h CL 02h: the long path; AL A6h: the file behind a handle; AL 4Eh, 4Fh, A1h:
    // the long-name search
    LongNameFunctions = 0x71,
    ExtendedDrive = 0x73,  // AL 03h: free space in 32-bit counts (DOS 7)
};

constexpr uint8_t FunctionNumber(DosFunction function) {
    return static_cast<uint8_t>(function);
}

// Function 29h options: skip leading separators, keep the drive byte and name when the text has
// none, blank the extension when it has none.
inline constexpr uint8_t kParseOptions = 0xF7;
// Read-only, hidden, system, volume label and directory entries.
inline constexpr uint16_t kListSearchAttribute =
    FileAttribute::ReadOnly | FileAttribute::Hidden | FileAttribute::System |
    FileAttribute::VolumeLabel | FileAttribute::Directory;

struct DosTime {
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t hundredths = 0;
    bool operator==(const DosTime&) const = default;
};

struct DosDate {
    uint16_t year = 1980;
    uint8_t month = 1;
    uint8_t day = 1;
    uint8_t dayOfWeek = 0;  // 0 = Sunday; ignored when setting
    bool operator==(const DosDate&) const = default;
};

// Function 36h's figures.
struct DiskFree {
    uint16_t sectorsPerCluster = 0;
    uint16_t freeClusters = 0;
    uint16_t bytesPerSector = 0;
    uint16_t totalClusters = 0;
    // Three 16-bit factors: 64 bits always hold the product.
    uint64_t FreeBytes() const {
        return uint64_t{sectorsPerCluster} * bytesPerSector * freeClusters;
    }
    uint64_t TotalBytes() const {
        return uint64_t{sectorsPerCluster} * bytesPerSector * totalClusters;
    }
};

// Function 7303h's figures: 32-bit counts. The byte figures stop at 2^64 - 1 rather than wrap.
struct ExtendedDiskFree {
    uint32_t sectorsPerCluster = 0;
    uint32_t bytesPerSector = 0;
    uint32_t freeClusters = 0;
    uint32_t totalClusters = 0;
    uint64_t FreeBytes() const;
    uint64_t TotalBytes() const;
};

// Function 29h's answer in AL.
enum class NameParse : uint8_t {
    Plain = 0x00,         // no wildcards
    Wildcards = 0x01,     // * or ? in the name or extension
    InvalidDrive = 0xFF,  // the drive letter names no drive
};

// A name as a file control block holds it: 8 bytes of name, then 3 of extension, blank-padded.
inline constexpr uint16_t kFcbBaseNameBytes = 8;
inline constexpr uint16_t kFcbNameBytes = 11;

struct ParsedName {
    NameParse status = NameParse::Plain;
    uint8_t drive = 0;    // the control block's drive byte (0 = default, 1 = A)
    std::string fcbName;  // kFcbNameBytes: name then extension, blank-padded
    size_t consumed = 0;  // where the text after the name starts (SI moved on)
};

// 19h: the current drive, 0 = A.
uint8_t DosCurrentDrive(const Services& services);
// 0Eh: makes the drive current (DOS leaves the current drive as it was for a drive that is not
// there; compare DosCurrentDrive after). Returns the number of drive letters (AL).
uint8_t DosSelectDisk(const Services& services, uint8_t drive);
// 3Bh: changes the current directory of the path's drive (the current drive when it names none).
DosResult<void> DosChangeDirectory(const Services& services, std::string_view path);
// 47h: the current directory of a drive (0 = current, 1 = A), without drive and leading
// backslash; InvalidDrive for a letter that is not there.
DosResult<std::string> DosCurrentDirectory(const Services& services, uint8_t drive = 0);
// 39h, 3Ah.
DosResult<void> DosMakeDirectory(const Services& services, std::string_view path);
DosResult<void> DosRemoveDirectory(const Services& services, std::string_view path);

// 1Ah, 2Fh.
void DosSetDta(const Services& services, FarPtr dta);
FarPtr DosGetDta(const Services& services);
// 4Eh, 4Fh on the current DTA; the error is NoMoreFiles (or FileNotFound, PathNotFound) when
// nothing (more) is found.
DosResult<void> DosFindFirst(const Services& services, std::string_view spec, uint16_t attributes);
DosResult<void> DosFindNext(const Services& services);
// The same with a chosen DTA, which stays the current DTA afterwards.
DosResult<void> DosFindFirstIn(const Services& services, FarPtr dta, std::string_view spec,
                               uint16_t attributes);
DosResult<void> DosFindNextIn(const Services& services, FarPtr dta);

// 29h with kParseOptions (or the options given): splits a name into the control-block form.
ParsedName DosParseName(const Services& services, std::string_view name,
                        uint8_t options = kParseOptions);

// 7160h CL = 02h: the long path of an existing path, drive and host names in CP437
// ("C:\HOME\Read me.txt"); InvalidFunction on a DOS without long names (AX = 7100h).
DosResult<std::string> DosLongPathName(const Services& services, std::string_view path);

// 2Ah-2Dh. The setters fail with InvalidFunction when DOS refuses the value (AL = FFh).
DosDate DosGetDate(const Services& services);
DosResult<void> DosSetDate(const Services& services, const DosDate& date);
DosTime DosGetTime(const Services& services);
DosResult<void> DosSetTime(const Services& services, const DosTime& time);

// 36h of a drive (0 = current, 1 = A); InvalidDrive when DOS answers AX = FFFFh.
DosResult<DiskFree> DosGetFreeSpace(const Services& services, uint8_t drive);
// 7303h of a drive (0 = A), asked with its root "A:\"; InvalidFunction from a DOS without the
// call (it answers AL = 00h and fills nothing).
DosResult<ExtendedDiskFree> DosGetExtendedFreeSpace(const Services& services, uint8_t drive);

}  // namespace kestrelon
