// Reading KESTRELON_TRASH and the home trash's place.
#include "host/trash_settings.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace kestrelon {

namespace {

enum class TrashSetting : uint8_t { Off, On };

struct TrashSettingName {
    std::string_view name;
    TrashSetting setting;
};

constexpr TrashSettingName kTrashSettingNames[] = {
    {"off", TrashSetting::Off},
    {"on", TrashSetting::On},
};

// An absolute directory from the variable, without its trailing slashes ("/" stays "").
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

Result<std::optional<TrashConfig>, SettingsError> ReadTrashSetting(const SettingLookup& lookup) {
    const std::optional<std::string> value = lookup("KESTRELON_TRASH");
    if (!value) {
        return std::optional<TrashConfig>{};
    }
    std::string lower(*value);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto* found =
        std::find_if(std::begin(kTrashSettingNames), std::end(kTrashSettingNames),
                     [&lower](const TrashSettingName& entry) { return entry.name == lower; });
    if (found == std::end(kTrashSettingNames)) {
        return SettingsError{"KESTRELON_TRASH is '" + *value + "'; it takes on or off"};
    }
    if (found->setting == TrashSetting::Off) {
        return std::optional<TrashConfig>{};
    }
    if (std::optional<std::string> data = AbsoluteDirectory(lookup, "XDG_DATA_HOME")) {
        return std::optional<TrashConfig>{TrashConfig{*data + "/Trash"}};
    }
    if (std::optional<std::string> home = AbsoluteDirectory(lookup, "HOME")) {
        return std::optional<TrashConfig>{TrashConfig{*home + "/.local/share/Trash"}};
    }
    return SettingsError{
        "KESTRELON_TRASH is 'on', but neither XDG_DATA_HOME nor HOME is an absolute directory"};
}

}  // namespace kestrelon
