// One file copied through DOS onto a target name, safely: the source is never the target, and
// the target is either what it was or the complete copy. The data goes to a new file beside
// the target and takes the target's place only once it is complete (with the source's date
// and time); a target that did not exist is first made as an empty file, so that its name is
// known to be good before any data moves, and given back to the copy at the end.
#pragma once

#include <cstdint>
#include <string_view>

#include "commands/file_error.h"

namespace kestrelon {

struct Shell;
class CopyProgress;

enum class CopyStatus : uint8_t { Copied, Failed, Stopped };

struct CopyOutcome {
    CopyStatus status = CopyStatus::Copied;
    FileError error = FileError::fileNotFound;  // for Failed
};

CopyOutcome CopyOneFile(Shell& shell, std::string_view source, std::string_view target,
                        CopyProgress& progress, uint16_t fileNumber);

// The directory part of a path with its separator, "" for a bare name: C:\DOS\X.COM gives
// C:\DOS\, A:X gives A:.
std::string_view DirectoryOf(std::string_view path);

}  // namespace kestrelon
