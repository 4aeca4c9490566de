// Deleting a file into the user's trash, as the freedesktop.org trash (version 1.0) lays it out,
// so that the desktop, gio and trash-cli list the file and put it back. A file of the home
// trash's file system goes to the home trash; a file of another mount to that mount's
// "$topdir/.Trash/$uid" where ".Trash" is a real directory with the sticky bit, else to
// "$topdir/.Trash-$uid". The file is only ever renamed, never copied: where no trash on its own
// file system can be had, it stays.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos/dos_result.h"
#include "platform/dos/host_error_map.h"
#include "platform/dos/host_system_calls.h"
#include "platform/dos/trash_config.h"

namespace kestrelon::host {

// Moves the entry `name` of the open directory `directory` into the trash. First its
// "info/NAME.trashinfo" is made (never over another), then the file is renamed to "files/NAME"
// (never replacing); a name taken in either gets the next number ("NAME.2.EXT"). No trash to be
// had is AccessDenied; a failed rename of the file is the errno's failure in `context`, and
// removes the info file again.
DosResult<void> MoveToTrash(const TrashConfig& trash, int directory, const std::string& name,
                            const CallContext& context);

// A path as the info file's Path= holds it: every byte but letters, digits, "-._~" and '/'
// written as %XX.
std::string EncodeTrashPath(std::string_view path);

// The whole info file for `encodedPath`, deleted at local time `when`.
std::string TrashInfoText(std::string_view encodedPath, const LocalTime& when);

// The name in the trash for the `number`th try (1: the name itself, 2: "NAME.2.EXT"), short
// enough that the name with ".trashinfo" fits a host name; the extension is the part after the
// last dot that does not lead the name.
std::string TrashName(std::string_view hostName, unsigned number);

}  // namespace kestrelon::host
