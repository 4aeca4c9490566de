// One file copied through DOS onto a target name, safely: the source is never the target, and
// the target is either what it was or the complete copy. The data goes to a temporary file
// beside the target (5Ah) and takes the target's name only once it is complete, with the
// source's date and time: a new name is given in a rename that never replaces (a file that
// took the name meanwhile keeps it), an existing file is replaced in one step. No name the
// user asked for holds anything before the last byte is written.
#pragma once

#include <cstdint>
#include <string_view>

#include "browser/file_error.h"
#include "platform/result.h"

namespace kestrelon {

struct CommandContext;
class CopyProgress;

enum class CopyStatus : uint8_t { Copied, Stopped };

// Copied, stopped by Esc, or the error to report.
using CopyOutcome = Result<CopyStatus, FileError>;

CopyOutcome CopyOneFile(CommandContext& shell, std::string_view source, std::string_view target,
                        CopyProgress& progress, uint16_t fileNumber);

// The directory part of a path with its separator, "" for a bare name: C:\DOS\X.COM gives
// C:\DOS\, A:X gives A:.
std::string_view DirectoryOf(std::string_view path);

}  // namespace kestrelon
