// DOS 7's long-name query, 7160h CL = 02h ("get long path name"): the drive, then the host
// name of every directory on the path and of its last name, each in code page 437, joined by
// backslashes, as a DOS 7 kernel with code page 437 answers it.
#include "platform/dos/host_name_cp437.h"
#include "platform/dos/dos_kernel.h"
#include "platform/dos/dos_layout.h"

namespace kestrelon {

DosResult<std::string> Dos::LongPathName(std::string_view path) {
    const HostNamePath names =
        TRY(WithCriticalErrors([&] { return files_.HostNamesOf(path); }, DiskArea::Directory));
    std::string longPath(1, static_cast<char>('A' + names.drive));
    longPath += ":\\";
    bool first = true;
    for (const std::string& hostName : names.hostNames) {
        if (!first) {
            longPath += '\\';
        }
        first = false;
        longPath += HostNameToCp437(hostName);
    }
    // The caller's buffer holds 261 bytes: a longer path is refused as DOS refuses a path
    // past its limit.
    if (longPath.size() >= dos::kLongPathBuffer) {
        return DosError::PathNotFound;
    }
    return longPath;
}

}  // namespace kestrelon
