// The path change behind Enter, Dir, the pathnames window and the way out of the shell.
#include "browser/paths.h"

#include "screen/dos_calls.h"
#include "screen/shell.h"

namespace kestrelon {

PathChange ChangePath(Shell& shell, std::string_view path) {
    if (path.size() >= 2 && path[1] == ':') {
        char letter = static_cast<char>(path[0] & 0xDF);
        if (letter < 'A' || letter > 'Z') {
            return PathChange::Failed;
        }
        uint8_t drive = static_cast<uint8_t>(letter - 'A');
        DosSelectDisk(shell, drive);
        if (DosCurrentDrive(shell) != drive) {
            return PathChange::Failed;  // no such drive: DOS kept the one it had
        }
    }
    return DosChangeDirectory(shell, path) == DosOutcome::Done ? PathChange::Changed
                                                               : PathChange::Failed;
}

}  // namespace kestrelon
