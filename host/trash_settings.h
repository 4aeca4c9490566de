// Where the home trash is, for KESTRELON_TRASH=on: "$XDG_DATA_HOME/Trash", or, where
// XDG_DATA_HOME is unset or not absolute, "$HOME/.local/share/Trash".
#pragma once

#include <optional>

#include "host/drive_settings.h"
#include "platform/dos/trash_config.h"

namespace kestrelon {

// Refused where neither XDG_DATA_HOME nor HOME is an absolute directory.
Result<TrashConfig, SettingsError> ReadHomeTrash(const SettingLookup& lookup);

}  // namespace kestrelon
