// The modelled DOS: the object that owns DOS's state (current program, DTA, memory arena, open
// files, searches, clock offset, last error) and the handlers that the vectors 20h-27h name.
// The INT 21h handler only decodes registers (int21_dispatch.cpp); the typed functions below do
// the work and return DOS results.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos/critical_error.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_memory.h"
#include "platform/dos/dos_result.h"
#include "platform/dos/dos_search.h"
#include "platform/dos/drive_config.h"
#include "platform/dos/file_system.h"
#include "platform/dos/long_searches.h"
#include "platform/dos/open_files.h"
#include "platform/dos/program_loader.h"
#include "platform/machine.h"

namespace kestrelon {

// Echo and Ctrl+C checking of the console input functions.
enum class Echo : uint8_t { Off, On };
enum class BreakCheck : uint8_t { Off, On };

// Function 71A6h: the file behind a handle as DOS 7 describes it (BY_HANDLE_FILE_INFORMATION).
// Two handles reach one file when volume serial and file index agree.
struct HandleFileInfo {
    uint32_t attributes = 0;
    uint64_t lastWriteTime = 0;  // 100 ns units since 1601-01-01 (UTC)
    uint32_t volumeSerial = 0;
    uint64_t size = 0;
    uint32_t links = 0;
    uint64_t fileIndex = 0;
};

// Function 5Ah: the new file's handle and its full name (the directory given, then the name).
struct TemporaryHandle {
    uint16_t handle = 0;
    std::string path;
};

// Function 714Eh's answer: the new search's handle and its first entry.
struct LongFound {
    uint16_t handle = 0;
    FoundEntry entry;
};

// Function 59h: what the last failing call reported.
struct ExtendedError {
    DosError error = DosError::None;
    uint8_t errorClass = 0;
    uint8_t action = 0;
    uint8_t locus = 0;
};

class Dos {
  public:
    Dos(Machine& machine, DriveConfig drives, WallClock& wallClock);
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    // Writes the device headers, builds the arena and the root PSP, places DOS's code and points
    // INT 20h-27h at it.
    void Install();

    // --- For the host and the tests ---------------------------------------------------------
    void RegisterProgram(std::string fileName, ModelledProgram program);
    // Starts a program as the child of the running one (the root at first), with a command
    // tail, and returns when it has ended.
    DosResult<ProgramExit> RunProgram(const ModelledProgram& program, std::string_view name,
                                      std::string_view tail);
    DosResult<ProgramExit> RunProgram(std::string_view fileName, std::string_view tail);

    // Set while INT 24h runs.
    bool InCriticalError() const { return inCriticalError_; }
    uint16_t CurrentPsp() const { return currentPsp_; }
    uint16_t RootPsp() const { return rootPsp_; }
    FarPtr Dta() const { return dta_; }
    FileSystem& Files() { return files_; }
    DosClock& Clock() { return clock_; }
    MemoryArena& Arena() { return arena_; }
    Machine& GetMachine() { return machine_; }
    const ExtendedError& LastError() const { return lastError_; }
    size_t LiveSearches() const { return searches_.Count(); }
    size_t OpenLongSearches() const { return longSearches_.Count(); }

    // --- Typed functions behind INT 21h ------------------------------------------------------
    // Console (dos_console.cpp).
    uint8_t ReadCharacter(Echo echo, BreakCheck check);
    std::optional<uint8_t> PollCharacter();
    bool InputReady();
    void WriteCharacter(uint8_t character);
    void WriteDollarString(FarPtr text);
    void ReadLine(FarPtr buffer);
    size_t ReadConsole(std::span<uint8_t> into);

    // Drives and directories (dos_files_calls.cpp).
    uint8_t SelectDrive(uint8_t drive);  // returns the number of drives
    uint8_t CurrentDrive();
    DosResult<std::string> CurrentDirectory(uint8_t drive);
    DosResult<void> ChangeDirectory(std::string_view path);
    DosResult<void> MakeDirectory(std::string_view path);
    DosResult<void> RemoveDirectory(std::string_view path);
    DosResult<DiskSpace> FreeSpace(uint8_t drive);

    // Files (dos_files_calls.cpp).
    DosResult<uint16_t> CreateFile(std::string_view path, uint8_t attributes);
    DosResult<uint16_t> CreateNewFile(std::string_view path, uint8_t attributes);  // 5Bh
    // 5Ah: a new file under a name of DOS's choosing in `directory`, seen by the host only once
    // it is renamed (56h) or put in another's place (6Eh) where the file system allows
    // (FileSystem::CreateTemporary).
    DosResult<TemporaryHandle> CreateTemporaryFile(std::string_view directory, uint8_t attributes);
    DosResult<uint16_t> OpenFile(std::string_view path, OpenAccess access);
    DosResult<void> CloseFile(uint16_t handle);
    DosResult<uint16_t> ReadFile(uint16_t handle, FarPtr into, uint16_t count);
    DosResult<uint16_t> WriteFile(uint16_t handle, FarPtr from, uint16_t count);
    DosResult<uint32_t> SeekFile(uint16_t handle, int32_t offset, SeekOrigin origin);
    DosResult<void> DeleteFile(std::string_view path);
    DosResult<void> RenameFile(std::string_view from, std::string_view to);
    // The kernel's own function 6Eh: `from` takes the place of the existing file `to` of the
    // same directory in one step (FileSystem::Replace).
    DosResult<void> ReplaceFile(std::string_view from, std::string_view to);
    // The kernel's own function 6Fh: up to `count` bytes from handle `from`'s position to
    // handle `to`'s, copied by the host (HostFile::CopyTo), both positions moved on as by 3Fh
    // and 40h; fewer at the end of the source or on a full disk. InvalidFunction where the host
    // will not copy (a device, another file system, a fault): 3Fh and 40h then do it.
    DosResult<uint32_t> CopyRange(uint16_t from, uint16_t to, uint32_t count);
    DosResult<HandleFileInfo> FileInfo(uint16_t handle);
    // IOCTL 4400h: a device's information word, or for a file its drive (bits 0-5, 0 = A) with
    // bit 6 set while nothing was written through the handle.
    DosResult<uint16_t> DeviceInformation(uint16_t handle);
    DosResult<uint8_t> GetAttributes(std::string_view path);
    DosResult<void> SetAttributes(std::string_view path, uint8_t attributes);
    DosResult<std::pair<uint16_t, uint16_t>> GetFileTime(uint16_t handle);  // time, date
    DosResult<void> SetFileTime(uint16_t handle, uint16_t time, uint16_t date);

    // Long names (dos_long_names.cpp): 7160h CL = 02h, the full long path of an existing
    // path ("C:\Program Files\readme.txt"), in CP437, shorter than dos::kLongPathBuffer.
    DosResult<std::string> LongPathName(std::string_view path);

    // Searches (dos_search_calls.cpp): results go to the DTA.
    void SetDta(FarPtr dta) { dta_ = dta; }
    DosResult<void> FindFirst(std::string_view pattern, uint8_t attributes);
    DosResult<void> FindNext();

    // DOS 7's long-name searches (dos_long_search_calls.cpp): 714Eh starts one under a handle
    // of its own, with `allowed` as 4Eh's search attribute and every bit of `required` wanted
    // in each entry found; 714Fh goes on; 71A1h closes the handle.
    DosResult<LongFound> LongFindFirst(std::string_view pattern, uint8_t allowed, uint8_t required);
    DosResult<FoundEntry> LongFindNext(uint16_t handle);
    DosResult<void> LongFindClose(uint16_t handle);

    // Memory (dos_memory_calls.cpp).
    ArenaResult AllocateMemory(uint16_t paragraphs);
    Result<void, MemoryError> FreeMemory(uint16_t segment);
    ArenaResult ResizeMemory(uint16_t segment, uint16_t paragraphs);

    // Programs (program_loader.cpp).
    DosResult<ProgramExit> Execute(std::string_view path, FarPtr parameterBlock);
    [[noreturn]] void EndProgram(ProgramExit exit);
    [[noreturn]] void KeepResident(uint8_t code, uint16_t paragraphs);
    // 4Dh: the code of the last child; reading it clears it.
    ProgramExit TakeReturnCode();

    // Errors: every failing call records its error for 59h.
    void RecordError(DosError error);

    // Runs a back-end call; a device fault raises INT 24h first: Retry repeats the call,
    // Ignore and Fail fail it with its DOS error, Abort ends the calling program.
    template <typename Call>
    auto WithCriticalErrors(Call&& call, DiskArea area) -> decltype(call());

  private:
    friend struct DosHandlers;

    CriticalAction RaiseCriticalError(const CriticalRequest& request);
    CriticalAction RaiseDiskError(const DeviceFault& fault, DiskArea area);
    // Acts on the handler's answer: true for Retry; Abort ends the calling program; Ignore and
    // Fail answer false, and the call fails.
    bool RetryAfter(CriticalAction action);

    // Handles (dos_files_calls.cpp).
    FarPtr HandleSlot(uint16_t psp, uint16_t handle) const;
    OpenFileEntry* FileOf(uint16_t handle);
    DosResult<uint16_t> AttachHandle(OpenFileEntry entry);
    DosResult<uint16_t> WriteDevice(DosDevice device, FarPtr from, uint16_t count);
    DosResult<uint16_t> ReadDevice(DosDevice device, FarPtr into, uint16_t count);
    DosError SerialNotReady(DosDevice device, Transfer transfer);
    void CloseAllHandles(uint16_t psp);
    void InheritHandles(uint16_t parent, uint16_t child);

    // Install's steps (dos_kernel.cpp).
    void InstallVectors();
    void InstallRootProgram();
    void OpenStandardHandles();

    // Programs (program_loader.cpp).
    uint16_t BuildPsp(uint16_t segment, uint16_t memoryTop, uint16_t parent, std::string_view tail);
    DosResult<ProgramExit> Run(const ModelledProgram& program, std::string_view name,
                               std::string_view tail, FarPtr fcbs[2]);
    DosResult<uint16_t> CreateChild(std::string_view name, std::string_view tail, FarPtr fcbs[2]);
    ProgramEnded CallProgram(const ModelledProgram& program, uint16_t child);
    void RestoreVectorsFrom(uint16_t psp);

    // BIOS calls through the vectors, registers kept (dos_console.cpp).
    uint16_t BiosReadKey();
    bool BiosKeyWaiting();
    void BiosTeletype(uint8_t character);
    void Break();

    Machine& machine_;
    FileSystem files_;
    DosClock clock_;
    MemoryArena arena_;
    SearchSnapshots searches_;
    FoundEntry found_;  // the entry 4Eh/4Fh last found, its strings' room kept for the next
    LongSearches longSearches_;
    OpenFileTable openFiles_;
    ProgramRegistry programs_;

    uint16_t rootPsp_ = 0;
    uint16_t currentPsp_ = 0;
    FarPtr dta_;
    bool inCriticalError_ = false;
    ProgramExit lastExit_;
    ExtendedError lastError_;
    std::optional<uint8_t> pendingScanCode_;  // the second byte of an extended key
    std::string consoleLine_;                 // what 3Fh on CON has still to hand out
};

template <typename Call>
auto Dos::WithCriticalErrors(Call&& call, DiskArea area) -> decltype(call()) {
    while (true) {
        auto result = call();
        if (result.ok() || !result.error().fault) {
            return result;
        }
        if (RetryAfter(RaiseDiskError(*result.error().fault, area))) {
            continue;
        }
        return DosFailure(result.error().error);  // Ignore or Fail: the code alone
    }
}

}  // namespace kestrelon
