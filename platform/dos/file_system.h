// The DOS view of the host file system: drive letters mapped to host directories, 8.3 names
// (aliases for the host names that are not), DOS attributes, dates and errors. Every file and
// directory operation of the DOS kernel goes through here; paths never leave their drive's
// directory.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/directory_search.h"
#include "platform/dos/dos_attributes.h"
#include "platform/dos/dos_result.h"
#include "platform/dos/drive_config.h"
#include "platform/dos/host_file.h"
#include "platform/dos/trash_config.h"

namespace kestrelon {

enum class OpenAccess : uint8_t { Read = 0, Write = 1, ReadWrite = 2 };

// The host names on a DOS path, from the drive's root down to its last name (none for a root).
struct HostNamePath {
    uint8_t drive = 0;  // 0 = A
    std::vector<std::string> hostNames;
};

// A temporary file (5Ah): the open file and its DOS path, the directory given and the name
// DOS chose.
struct NewTemporaryFile {
    HostFile file;
    std::string path;
};

// How temporary files come into being. Unnamed where the file system allows: the host shows
// no name for the file until it is renamed (56h) or put in the place of another (6Eh), so a
// process that ends leaves nothing. Named is what a file system without unnamed files gets,
// and tests ask for it.
enum class TemporaryFiles : uint8_t { UnnamedWherePossible, Named };

// 64-bit, from statvfs: clusters x sectors x bytes gives the real sizes.
struct DiskSpace {
    uint64_t bytesPerSector = 0;
    uint64_t sectorsPerCluster = 0;
    uint64_t totalClusters = 0;
    uint64_t freeClusters = 0;
};

class FileSystem {
  public:
    explicit FileSystem(DriveConfig config);
    FileSystem(FileSystem&&) noexcept;
    FileSystem& operator=(FileSystem&&) noexcept;
    ~FileSystem();

    uint8_t CurrentDrive() const;            // 0 = A
    void SelectDrive(uint8_t drive);         // an invalid drive changes nothing
    uint8_t LastDrive() const;               // number of drive letters DOS reports (0Eh's AL)
    bool IsValidDrive(uint8_t drive) const;  // 0 = A

    // 0 = current, 1 = A: "DOS\UTIL", "" in a root.
    DosResult<std::string> CurrentDirectory(uint8_t drive) const;
    DosResult<void> ChangeDirectory(std::string_view path);
    DosResult<void> MakeDirectory(std::string_view path);  // a valid 8.3 name, upper-cased
    DosResult<void> RemoveDirectory(std::string_view path);

    // Every entry matching the pattern's last component (DOS wildcards) and the search
    // attribute, in directory order; "." and ".." first in a subdirectory; the volume label
    // only with bit 08h in a root where one is set. Nothing found: NoMoreFiles for a pattern
    // with wildcards, FileNotFound for a plain name.
    DosResult<std::vector<FoundEntry>> Search(std::string_view pattern, uint8_t searchAttribute);
    // The same search, entry by entry: the start resolves the pattern and takes the directory's
    // names; NextFound reads the entry at or after `position` as the directory holds it now,
    // and moves `position` past it. Nothing more: the search is over (at the first call, it
    // found nothing and answers `nothing`).
    DosResult<DirectorySearch> StartSearch(std::string_view pattern, uint8_t searchAttribute);
    std::optional<FoundEntry> NextFound(const DirectorySearch& search, uint32_t& position);
    // The same into `found`, whose strings keep their room from one entry to the next; false
    // when there is nothing more.
    bool NextFound(const DirectorySearch& search, uint32_t& position, FoundEntry& found);

    DosResult<HostFile> Open(std::string_view path, OpenAccess access);  // regular files only
    // Truncates an existing file, or creates a new one. A new name must be a valid 8.3 name; the
    // host name is that name upper-cased, as DOS stores it.
    DosResult<HostFile> Create(std::string_view path, uint8_t attributes);
    // Creates a new file only: an existing name (in any case, or by its alias) is FileExists.
    DosResult<HostFile> CreateNew(std::string_view path, uint8_t attributes);
    // A new file under a name DOS chooses ("~DOS0001.TMP") in `directory` (a path ending in
    // '\', "X:", or "" for the current directory). It lives for as long as this file system
    // unless it is renamed: deleting it, the end of the file system, and a signal that ends the
    // process (RemoveTemporaryFilesLeft) all remove it. Reaching it by its name: Rename,
    // Replace and Delete.
    DosResult<NewTemporaryFile> CreateTemporary(std::string_view directory, uint8_t attributes);
    void SetTemporaryFiles(TemporaryFiles how);
    // Read-only -> AccessDenied. With a trash set, the file goes there instead (a temporary
    // file made by 5Ah excepted); where no trash on its file system can be had, it stays
    // (AccessDenied).
    DosResult<void> Delete(std::string_view path);
    void SetTrash(std::optional<TrashConfig> trash);  // none: deleted files are removed
    // Never replaces; a new name must be a valid 8.3 name, stored upper-cased.
    DosResult<void> Rename(std::string_view from, std::string_view to);
    // Puts the file `from` in the place of the existing file `to` in one step, keeping the
    // replaced file's host permissions: both regular files in one directory, `to` not
    // read-only. The way to replace a file only once its new data is complete.
    DosResult<void> Replace(std::string_view from, std::string_view to);
    DosResult<uint8_t> GetAttributes(std::string_view path);
    DosResult<void> SetAttributes(std::string_view path, uint8_t attributes);
    DosResult<DiskSpace> FreeSpace(uint8_t drive);  // 0 = current, 1 = A

    // For the host layer: the real host path behind a DOS path, and the DOS path of a host
    // directory ("C:\DOS\UTIL"), if a drive reaches it within DOS's path limits.
    DosResult<std::string> HostPathOf(std::string_view dosPath) const;
    std::optional<std::string> DosPathOf(std::string_view hostPath) const;
    // The host names behind an existing DOS path, for DOS 7's long-name query.
    DosResult<HostNamePath> HostNamesOf(std::string_view dosPath) const;

    // The back end's own state (drives, current directories, the directory cache).
    struct State;

  private:
    enum class IfExists : uint8_t { Truncate, Refuse };
    DosResult<HostFile> CreateFile(std::string_view path, uint8_t attributes, IfExists ifExists);

    std::unique_ptr<State> state_;
};

// Async-signal-safe, for a signal that ends the process: removes every temporary file that
// still has a name of its own (the unnamed ones go with the process).
void RemoveTemporaryFilesLeft();

}  // namespace kestrelon
