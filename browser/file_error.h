// The message-line report of a failed file operation.
#pragma once

#include <cstdint>
#include <string_view>

namespace kestrelon {

struct ScreenContext;

// Only the low byte counts; any value of 3 or more reports as fileCreationError.
enum class FileError : uint16_t {
    fileNotFound = 0,
    diskFull = 1,
    cannotCreateSubdir = 2,
    fileCreationError = 3,
};

// The error's text, each ending in a blank after the dash: "File not found - ".
std::string_view FileErrorText(FileError error);

// The error's text and "Press any key to return to menu" on the message line with the long
// tone, until a key (which is dropped); then row 24 is blanked. The caller shows the status
// line again.
void ReportFileError(ScreenContext& shell, FileError error);

}  // namespace kestrelon
