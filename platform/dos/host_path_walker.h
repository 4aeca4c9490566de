// Walking a DOS path down a drive's host directory: each name looked up through its
// directory's alias table to the exact host name, each directory opened below the drive's
// root (never outside it), and DOS's limit of 63 characters of directory text kept.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_result.h"
#include "platform/dos/host_directory_cache.h"
#include "platform/dos/host_dos_path.h"
#include "platform/dos/host_error_map.h"
#include "platform/dos/host_system_calls.h"

namespace kestrelon::host {

inline constexpr size_t kMostDirectoryText = 63;

// The drive's root held open between calls (see OpenDriveRoot), with its stat as it was opened.
struct KeptRoot {
    std::shared_ptr<const UniqueFd> fd;
    struct stat info {};
};

struct DriveState {
    std::string root;                        // host directory
    std::vector<std::string> current;        // host names from the root to the current directory
    std::string currentText;                 // its DOS text as last seen: "DOS\UTIL"
    std::optional<DirectoryKey> currentKey;  // its identity as last seen
    std::optional<std::string> label;
    std::optional<KeptRoot> keptRoot;
};

// An open directory on a drive and how it was reached.
struct OpenDirectory {
    DirectoryFd fd;
    struct stat info {};
    struct stat above {};              // the directory above as the walk passed it; the root's own
    CachedDirectory* cache = nullptr;  // its table, when it was read
    std::string relative;              // host path below the root, "" for the root
    std::string dosText;               // "DOS\UTIL", "" for the root
    std::vector<std::string> hostNames;  // host names from the root
};

// The walk's shared inputs.
struct Walk {
    DriveState& drive;
    uint8_t driveNumber;  // 0 = A
    DirectoryCache& cache;
    int64_t now;
    Direction direction;
};

// The drive's root as a walk starts from it: a descriptor of it and its stat now.
struct DriveRoot {
    DirectoryFd fd;
    struct stat info {};
};

// The drive's root, or the "not ready" fault when its directory is missing or unreadable. The
// root is kept open between calls and checked at each by one stat of its path.
DosResult<DriveRoot> OpenDriveRoot(const Walk& walk);

// Whether a name is its own DOS name: a valid 8.3 name of ASCII characters in DOS's upper case
// ("README.TXT", "DOS"), and no device's. Where a directory's table is not kept, such a host
// name has that DOS name (the table gives an exact name its 8.3 form beside its case twins),
// and a program's name of that form reaches the host entry of exactly that name.
bool IsOwnDosName(std::string_view name);

// Whether the directory reached last has its table read (the caller looks names up in it).
enum class LastTable : uint8_t { Read, Skipped };

// Each step's directory opened from the one before. A step whose name is its own DOS name is
// opened directly where its directory's table is not kept, so no directory is listed for it;
// any other step is looked up in its directory's table, read then and kept.
DosResult<OpenDirectory> OpenDirectories(const Walk& walk, const DriveRoot& root,
                                         std::span<const PathStep> steps,
                                         LastTable lastTable = LastTable::Skipped);

// A path resolved up to its last name: the directory holding it, and the name's entry there.
struct ResolvedPath {
    DirectoryFd root;
    OpenDirectory parent;
    std::string lastName;  // as typed; empty when the path names the root
    Lookup lookup;

    bool NamesRoot() const { return lastName.empty(); }
    bool Found() const { return lookup.kind == LookupKind::Found; }
    const AliasEntry& Entry() const { return parent.cache->table.Entries()[lookup.index]; }
    // Below the root, of the found entry or of `name` in the parent.
    std::string RelativeOf(const std::string& name) const;
};

DosResult<ResolvedPath> ResolvePath(const Walk& walk, std::span<const PathStep> steps);

// The stat of an entry, following a symbolic link only as far as it stays below the root.
SysResult<struct stat> StatEntry(int root, const OpenDirectory& parent, const AliasEntry& entry);

std::string JoinRelative(const std::string& relative, const std::string& name);
std::string HostPathOf(const std::string& root, const std::string& relative);

}  // namespace kestrelon::host
