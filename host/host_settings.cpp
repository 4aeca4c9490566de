// Reading the host settings from environment variables.
#include "host/host_settings.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace kestrelon {

namespace {

constexpr std::array<std::string_view, kPrinterCount> kPrinterVariables = {
    "KESTRELON_LPT1", "KESTRELON_LPT2", "KESTRELON_LPT3"};

enum class Trash : uint8_t { Off, On };

struct TrashName {
    std::string_view name;
    Trash trash;
};

constexpr TrashName kTrashNames[] = {
    {"off", Trash::Off},
    {"on", Trash::On},
};

struct AdapterName {
    std::string_view name;
    Adapter adapter;
};

constexpr AdapterName kAdapterNames[] = {
    {"colour", Adapter::Colour},
    {"color", Adapter::Colour},
    {"cga", Adapter::Colour},
    {"mono", Adapter::Monochrome},
    {"monochrome", Adapter::Monochrome},
    {"mda", Adapter::Monochrome},
};

struct SoundName {
    std::string_view name;
    Sound sound;
};

constexpr SoundName kSoundNames[] = {
    {"on", Sound::Bell},
    {"bell", Sound::Bell},
    {"off", Sound::Silent},
};

struct LongNamesName {
    std::string_view name;
    LongNames longNames;
};

constexpr LongNamesName kLongNamesNames[] = {
    {"on", LongNames::Shown},
    {"off", LongNames::Off},
};

// Values are taken in any case ("Mono", "OFF").
template <typename Entry, size_t N>
const Entry* FindByName(const Entry (&table)[N], std::string_view value) {
    std::string lower(value);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const Entry& entry : table) {
        if (entry.name == lower) {
            return &entry;
        }
    }
    return nullptr;
}

std::optional<std::string> Setting(const SettingLookup& lookup, std::string_view name) {
    std::optional<std::string> value = lookup(name);
    if (value && value->empty()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

Result<HostSettings, SettingsError> ReadHostSettings(const SettingLookup& lookup,
                                                     std::string workingDirectory) {
    HostSettings settings;
    settings.drives =
        TRY(ReadDriveSettings([&lookup](std::string_view name) { return Setting(lookup, name); },
                              std::move(workingDirectory)));

    if (std::optional<std::string> adapter = Setting(lookup, "KESTRELON_ADAPTER")) {
        const AdapterName* found = FindByName(kAdapterNames, *adapter);
        if (found == nullptr) {
            return SettingsError{"KESTRELON_ADAPTER is '" + *adapter +
                                 "'; it takes colour or mono"};
        }
        settings.adapter = found->adapter;
    }

    if (std::optional<std::string> sound = Setting(lookup, "KESTRELON_SOUND")) {
        const SoundName* found = FindByName(kSoundNames, *sound);
        if (found == nullptr) {
            return SettingsError{"KESTRELON_SOUND is '" + *sound + "'; it takes on or off"};
        }
        settings.sound = found->sound;
    }

    if (std::optional<std::string> longNames = Setting(lookup, "KESTRELON_LONG_NAMES")) {
        const LongNamesName* found = FindByName(kLongNamesNames, *longNames);
        if (found == nullptr) {
            return SettingsError{"KESTRELON_LONG_NAMES is '" + *longNames +
                                 "'; it takes on or off"};
        }
        settings.longNames = found->longNames;
    }

    for (int i = 0; i < kPrinterCount; ++i) {
        settings.printers[i] = Setting(lookup, kPrinterVariables[i]);
    }
    settings.exitPathFile = Setting(lookup, "KESTRELON_EXIT_PATH_FILE");
    settings.popupKey = Setting(lookup, "KESTRELON_HOTKEY");

    if (std::optional<std::string> trash = Setting(lookup, "KESTRELON_TRASH")) {
        const TrashName* found = FindByName(kTrashNames, *trash);
        if (found == nullptr) {
            return SettingsError{"KESTRELON_TRASH is '" + *trash + "'; it takes on or off"};
        }
        if (found->trash == Trash::On) {
            settings.trash = TRY(
                ReadHomeTrash([&lookup](std::string_view name) { return Setting(lookup, name); }));
        }
    }

    const std::optional<std::string> colorTerm = lookup("COLORTERM");
    const std::optional<std::string> noColor = lookup("NO_COLOR");
    settings.colours = DetectColourSupport(colorTerm ? colorTerm->c_str() : nullptr,
                                           noColor ? noColor->c_str() : nullptr);
    return settings;
}

Result<HostSettings, SettingsError> HostSettingsFromEnvironment() {
    std::string workingDirectory = "/";
    if (char* path = getcwd(nullptr, 0); path != nullptr) {
        workingDirectory = path;
        std::free(path);
    }
    return ReadHostSettings(
        [](std::string_view name) -> std::optional<std::string> {
            const char* value = std::getenv(std::string(name).c_str());
            if (value == nullptr) {
                return std::nullopt;
            }
            return std::string(value);
        },
        std::move(workingDirectory));
}

}  // namespace kestrelon
