// The back end's temporary files (DOS 5Ah) that are neither renamed nor removed yet, and how the
// operations that take a name (rename, replace, delete) reach one. An unnamed file (O_TMPFILE)
// has only its DOS name, kept here; a named one is a host file under that name, held for the
// clean-up on a signal.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/dos_result.h"
#include "platform/dos/file_system.h"
#include "platform/dos/host_system_calls.h"
#include "platform/dos/host_temporary_names.h"

namespace kestrelon::host {

struct TemporaryFile {
    uint8_t drive = 0;
    dev_t directoryDevice = 0;  // the directory it was made in
    ino_t directoryInode = 0;
    std::string dosName;                     // "~DOS0001.TMP"
    UniqueFd unnamed;                        // an unnamed file, open so that it lives; or
    std::optional<HeldTemporaryName> named;  // a host file under dosName
};

// The unnamed temporary file that `path` names, if it names one.
TemporaryFile* FindUnnamed(FileSystem::State& state, std::string_view path);

// Gives it the name `to` (never replacing a file there), as 56h renames.
DosResult<void> NameUnnamed(FileSystem::State& state, TemporaryFile& file, std::string_view to);

// Puts it in the place of the existing file `to` of its directory, as 6Eh: with that file's
// host permissions, linked beside it for a moment and renamed over it.
DosResult<void> ReplaceByUnnamed(FileSystem::State& state, TemporaryFile& file,
                                 std::string_view to);

// The file is gone or has a new name: forget it (an unnamed one goes with its descriptor).
void DropTemporary(FileSystem::State& state, const TemporaryFile& file);

// Whether the host name is that of a named temporary file still held: 41h removes such a file
// for good, as it was never the user's.
bool IsNamedTemporary(const FileSystem::State& state, const struct stat& directory,
                      const std::string& hostName);

// A host name that was renamed or deleted: a named temporary file there is no longer held.
void ForgetTemporaryName(FileSystem::State& state, const struct stat& directory,
                         const std::string& hostName);

// Removes every temporary file left (at the end of the file system).
void RemoveTemporaries(FileSystem::State& state);

}  // namespace kestrelon::host
