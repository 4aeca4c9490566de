// The DOS functions the shell's screen and browser code call, as thin wrappers over INT 21h.
// Strings passed to DOS are copied into the shell's resident data first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/far_pointer.h"

namespace kestrelon {

struct Shell;

enum class DosFunction : uint8_t {
    SelectDisk = 0x0E,
    GetCurrentDrive = 0x19,
    SetDta = 0x1A,
    ParseFilename = 0x29,
    GetTime = 0x2C,
    GetDta = 0x2F,
    ChangeDirectory = 0x3B,
    DeleteFile = 0x41,
    GetCurrentDirectory = 0x47,
    FindFirst = 0x4E,
    FindNext = 0x4F,
};

// Skip leading separators, keep the drive byte and name when the text has none, blank the
// extension when it has none.
inline constexpr uint8_t kParseOptions = 0xF7;
// Read-only, hidden, system, volume label and directory entries.
inline constexpr uint16_t kListSearchAttribute = 0x1F;

struct DosTime {
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t hundredths = 0;
};

enum class SearchResult : uint8_t { Found, NoneFound };
enum class DosOutcome : uint8_t { Done, Failed };

uint8_t DosCurrentDrive(Shell& shell);  // 0 = A
// Makes the drive current; DOS leaves the current drive as it was for a drive that is not there.
void DosSelectDisk(Shell& shell, uint8_t drive);
// Changes the current directory of the path's drive (the current drive when it names none).
DosOutcome DosChangeDirectory(Shell& shell, std::string_view path);
void DosSetDta(Shell& shell, FarPtr dta);
// Deletes the named file; DOS refuses a read-only file, a directory and a missing name.
DosOutcome DosDeleteFile(Shell& shell, std::string_view path);
// Current directory of the current drive, without drive and leading backslash.
std::string DosCurrentDirectory(Shell& shell);
SearchResult DosFindFirst(Shell& shell, std::string_view spec, uint16_t attributes);
SearchResult DosFindNext(Shell& shell);
// Splits a name into the 11-byte blank-padded FCB form (name then extension).
std::string DosParseName(Shell& shell, std::string_view name);
DosTime DosGetTime(Shell& shell);

}  // namespace kestrelon
