// The home trash's place, from the XDG base directory variables.
#include "host/trash_settings.h"

#include <string>

namespace kestrelon {

namespace {

// An absolute directory from the variable, without its trailing slashes ("/" becomes "").
std::optional<std::string> AbsoluteDirectory(const SettingLookup& lookup, std::string_view name) {
    std::optional<std::string> value = lookup(name);
    if (!value || !value->starts_with('/')) {
        return std::nullopt;
    }
    while (value->ends_with('/')) {
        value->pop_back();
    }
    return value;
}

}  // namespace

Result<TrashConfig, SettingsError> ReadHomeTrash(const SettingLookup& lookup) {
    if (std::optional<std::string> data = AbsoluteDirectory(lookup, "XDG_DATA_HOME")) {
        return TrashConfig{*data + "/Trash"};
    }
    if (std::optional<std::string> home = AbsoluteDirectory(lookup, "HOME")) {
        return TrashConfig{*home + "/.local/share/Trash"};
    }
    return SettingsError{
        "KESTRELON_TRASH is 'on', but neither XDG_DATA_HOME nor HOME is an absolute directory"};
}

}  // namespace kestrelon
