// The host's settings, read once at start from the environment, all of them here: the drive map,
// the adapter modelled, the bell, the printers behind LPT1 to LPT3, the file that receives the
// directory on leaving, the colours the terminal shows, and whether row 24 shows long names.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "browser/long_name.h"
#include "host/cell_style.h"
#include "host/drive_settings.h"
#include "host/trash_settings.h"
#include "platform/devices/printer_port.h"
#include "platform/devices/video_adapter.h"

namespace kestrelon {

enum class Sound : uint8_t {
    Bell,    // one terminal bell per tone
    Silent,  // KESTRELON_SOUND=off
};

struct HostSettings {
    DriveConfig drives;
    Adapter adapter = Adapter::Colour;  // KESTRELON_ADAPTER=colour or mono
    Sound sound = Sound::Bell;
    std::array<std::optional<std::string>, kPrinterCount> printers;  // KESTRELON_LPT1..3
    std::optional<std::string> exitPathFile;                         // KESTRELON_EXIT_PATH_FILE
    ColourSupport colours = ColourSupport::Ansi16;                   // COLORTERM, NO_COLOR
    LongNames longNames = LongNames::Shown;                          // KESTRELON_LONG_NAMES
    std::optional<TrashConfig> trash;                                // KESTRELON_TRASH=on
    // KESTRELON_HOTKEY as it stands: only the resident run reads it (popup_key.h).
    std::optional<std::string> popupKey;
};

// The settings from variables looked up by name (unset and empty alike mean the default); the
// first value the host does not take is refused, with the variable named.
Result<HostSettings, SettingsError> ReadHostSettings(const SettingLookup& lookup,
                                                     std::string workingDirectory);

// ReadHostSettings over this process's environment and working directory.
Result<HostSettings, SettingsError> HostSettingsFromEnvironment();

}  // namespace kestrelon
