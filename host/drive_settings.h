// KESTRELON_DRIVES and KESTRELON_LABEL_A..Z: which host directory stands behind each DOS drive
// letter, and the volume labels. A directory that does not exist (yet) is a drive that is not
// ready; anything else that cannot be a drive is refused with the variable named.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/drive_config.h"
#include "platform/result.h"

namespace kestrelon {

// A setting with a value the host does not take.
struct SettingsError {
    std::string message;
};

// Returns a variable's value, if set.
using SettingLookup = std::function<std::optional<std::string>(std::string_view name)>;

// "C=/,D=/mnt/usb": items of a letter (either case), '=' and a directory, relative ones taken
// from the working directory; unset or empty gives C: = "/".
Result<DriveConfig, SettingsError> ReadDriveSettings(const SettingLookup& lookup,
                                                     std::string workingDirectory);

}  // namespace kestrelon
