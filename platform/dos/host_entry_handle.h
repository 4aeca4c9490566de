// A file or directory of a drive held open for changing its mode and stored DOS attributes.
// Every change goes through the descriptor opened beneath the drive's root, never through a
// name looked up again, so that a symbolic link swapped in between cannot carry the change
// outside the drive.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "platform/dos/host_file_system_state.h"

namespace kestrelon::host {

class EntryHandle {
  public:
    // The found entry of `resolution`, a regular file or a directory (checked on the open
    // descriptor). A file the owner may not read is held by an O_PATH descriptor and reached
    // through its /proc path, which names that very file.
    static DosResult<EntryHandle> Open(const Resolution& resolution, Direction direction);

    const struct stat& Info() const { return info_; }
    SysResult<std::optional<std::string>> StoredAttribute() const;
    SysStatus SetStoredAttribute(const std::string& value) const;
    SysStatus ChangeMode(mode_t mode) const;

  private:
    UniqueFd fd_;
    bool pathOnly_ = false;
    struct stat info_ {};
};

}  // namespace kestrelon::host
