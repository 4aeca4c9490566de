// The shared state and steps of the DOS file back end's operations: resolving a DOS path down
// to its entry, the entry's stat and attributes as DOS sees them.
#pragma once

#include <sys/stat.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/file_system.h"
#include "platform/dos/host_local_time_cache.h"
#include "platform/dos/host_path_walker.h"
#include "platform/dos/host_temporary_files.h"
#include "platform/dos/trash_config.h"

namespace kestrelon {

struct FileSystem::State {
    std::array<std::optional<host::DriveState>, 26> drives;
    uint8_t current = 2;
    mode_t umask = 022;
    host::DirectoryCache cache;
    TemporaryFiles temporaryFiles = TemporaryFiles::UnnamedWherePossible;
    std::vector<host::TemporaryFile> temporaries;
    std::optional<TrashConfig> trash;  // none: deleted files are removed
    host::LocalTimeCache localTimes;   // the local times of the entries searches return
};

namespace host {

inline constexpr uint8_t kDriveCount = 26;
inline constexpr uint8_t kReadOnly = AttributeBit(FileAttribute::ReadOnly);
inline constexpr uint8_t kHidden = AttributeBit(FileAttribute::Hidden);
inline constexpr uint8_t kSystem = AttributeBit(FileAttribute::System);
inline constexpr uint8_t kVolumeLabel = AttributeBit(FileAttribute::VolumeLabel);
inline constexpr uint8_t kDirectory = AttributeBit(FileAttribute::Directory);
inline constexpr uint8_t kArchive = AttributeBit(FileAttribute::Archive);

using State = FileSystem::State;

// A path resolved lexically: its drive and the steps from the drive's root.
struct Target {
    uint8_t drive = 0;
    std::vector<PathStep> steps;
};
DosResult<Target> LexicalTarget(const State& state, std::string_view path, Wildcards lastName);

Walk WalkOn(State& state, uint8_t drive, Direction direction);

// Bounds the directory cache, keeping the drives' current directories.
void TrimCache(State& state);

// A path resolved for an operation: lexically, then down the host directories.
struct Resolution {
    Target target;
    ResolvedPath path;
};
DosResult<Resolution> Resolve(State& state, std::string_view path, Direction direction,
                              Wildcards lastName = Wildcards::Refused);

CallContext LastNameContext(const Resolution& resolution, Direction direction);

// The found entry's stat, for an entry DOS may see: a regular file or a directory below the
// drive's root. Anything else does not exist for DOS.
DosResult<struct stat> VisibleStat(const Resolution& resolution, Direction direction);

// A path that must name an entry DOS may see, with the entry's stat. The drive's root answers
// `rootError` and a last name that is not there `missingError`.
struct ExistingEntry {
    Resolution resolution;
    struct stat info;
};
DosResult<ExistingEntry> ResolveExisting(State& state, std::string_view path, Direction direction,
                                         DosError rootError, DosError missingError);

// The attributes of a file just made, on its descriptor: the stored ones (archive always, as
// DOS sets it) where the file system keeps them, and read-only.
void SetNewFileAttributes(const State& state, int fd, uint8_t attributes);

std::string HostPathOfEntry(const State& state, const Resolution& resolution,
                            const std::string& hostName);
uint8_t AttributesOfEntry(State& state, const Resolution& resolution, const struct stat& info);

}  // namespace host
}  // namespace kestrelon
