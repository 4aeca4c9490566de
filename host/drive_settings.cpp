// Reading the drive map and the volume labels.
#include "host/drive_settings.h"

#include <sys/stat.h>

#include <utility>

#include "host/system_calls.h"

namespace kestrelon {
namespace {

constexpr std::string_view kDrivesVariable = "KESTRELON_DRIVES";
constexpr size_t kLabelLength = 11;

char UpperLetter(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

SettingsError DrivesError(std::string_view detail) {
    return SettingsError{std::string(kDrivesVariable) + ": " + std::string(detail)};
}

std::string DriveName(char letter) {
    return std::string(1, letter) + ":";
}

// Only a path that exists and is something else is refused: a missing directory may be a
// medium not mounted yet.
bool ExistsAndIsNotDirectory(const std::string& path) {
    const host::SysResult<struct stat> status = host::StatPath(path);
    return status.ok() && !S_ISDIR(status.value().st_mode);
}

Result<std::map<char, std::string>, SettingsError> ParseDrives(
    std::string_view text, const std::string& workingDirectory) {
    std::map<char, std::string> roots;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        if (item.empty()) {
            continue;  // "C=/," or ",,": nothing between the commas
        }
        const std::string quoted = "'" + std::string(item) + "'";
        if (item.size() < 2 || item[1] != '=') {
            return DrivesError(quoted +
                               " is not a drive letter, '=' and a directory (as in "
                               "C=/,D=/mnt/usb)");
        }
        const char letter = UpperLetter(item[0]);
        if (letter < 'A' || letter > 'Z') {
            return DrivesError(quoted + " names no drive: a drive letter is A to Z");
        }
        if (roots.contains(letter)) {
            return DrivesError("drive " + DriveName(letter) + " is given twice");
        }
        std::string root(item.substr(2));
        if (root.empty()) {
            return DrivesError(quoted + " gives drive " + DriveName(letter) + " no directory");
        }
        if (root[0] != '/') {
            root = workingDirectory + "/" + root;
        }
        while (root.size() > 1 && root.back() == '/') {
            root.pop_back();
        }
        if (ExistsAndIsNotDirectory(root)) {
            return DrivesError("drive " + DriveName(letter) + " is " + root +
                               ", which is not a directory");
        }
        roots[letter] = std::move(root);
    }
    return roots;
}

std::string Label(std::string_view text) {
    std::string label;
    for (const char c : text.substr(0, kLabelLength)) {
        label += UpperLetter(c);
    }
    return label;
}

}  // namespace

Result<DriveConfig, SettingsError> ReadDriveSettings(const SettingLookup& lookup,
                                                     std::string workingDirectory) {
    DriveConfig config;
    if (const std::optional<std::string> drives = lookup(kDrivesVariable)) {
        config.roots = TRY(ParseDrives(*drives, workingDirectory));
    }
    if (config.roots.empty()) {
        config.roots.emplace('C', std::string(1, '/'));
    }
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string name = "KESTRELON_LABEL_?";
        name.back() = letter;
        if (const std::optional<std::string> label = lookup(name); label && !label->empty()) {
            config.labels[letter] = Label(*label);
        }
    }
    config.workingDirectory = std::move(workingDirectory);
    return config;
}

}  // namespace kestrelon
