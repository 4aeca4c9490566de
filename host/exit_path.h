// The directory the user leaves in: the DOS current drive and directory at the program's end
// (the EXIT path), as the host path behind it, and the file that hands it to the user's shell.
#pragma once

#include <optional>
#include <string>

#include "host/system_calls.h"
#include "platform/dos/file_system.h"

namespace kestrelon {

// The host directory behind DOS's current drive and directory; nothing if it cannot be
// reached (the drive's directory has gone).
std::optional<std::string> ExitHostPath(const FileSystem& files);

// Replaces the file's contents with the path (no newline, so that a name ending in one
// survives); the errno on failure.
host::SysStatus WriteExitPathFile(const std::string& file, const std::string& path);

}  // namespace kestrelon
