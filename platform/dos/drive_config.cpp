// Reading the drive map, the volume labels and the starting directory.
#include "platform/dos/drive_config.h"

#include "platform/dos/host_system_calls.h"

namespace kestrelon {
namespace {

constexpr size_t kLabelLength = 11;

char UpperLetter(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// "C=/,D=/mnt/usb": items that are not a letter, '=' and a directory are skipped; a relative
// directory is taken from the working directory.
std::map<char, std::string> ParseDrives(std::string_view text,
                                        const std::string& workingDirectory) {
    std::map<char, std::string> roots;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        if (item.size() < 3 || item[1] != '=') {
            continue;
        }
        const char letter = UpperLetter(item[0]);
        if (letter < 'A' || letter > 'Z') {
            continue;
        }
        std::string root(item.substr(2));
        if (root[0] != '/') {
            root = workingDirectory + "/" + root;
        }
        while (root.size() > 1 && root.back() == '/') {
            root.pop_back();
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

DriveConfig DriveConfig::FromSettings(const Lookup& lookup, std::string workingDirectory) {
    DriveConfig config;
    if (const std::optional<std::string> drives = lookup("KESTRELON_DRIVES")) {
        config.roots = ParseDrives(*drives, workingDirectory);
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

DriveConfig DriveConfig::FromEnvironment() {
    return FromSettings(
        [](std::string_view name) { return host::Environment(std::string(name).c_str()); },
        host::WorkingDirectory().value_or("/"));
}

}  // namespace kestrelon
