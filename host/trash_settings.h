// KESTRELON_TRASH: off (the default), deleted files are removed, as DOS removes them; on, they go
// to the user's trash, the home trash being "$XDG_DATA_HOME/Trash" (XDG_DATA_HOME unset or not
// absolute: "$HOME/.local/share/Trash").
#pragma once

#include <optional>

#include "host/drive_settings.h"
#include "platform/dos/trash_config.h"

namespace kestrelon {

// None for off. On with neither an absolute XDG_DATA_HOME nor an absolute HOME is refused, as is
// a value other than on or off (in any case).
Result<std::optional<TrashConfig>, SettingsError> ReadTrashSetting(const SettingLookup& lookup);

}  // namespace kestrelon
