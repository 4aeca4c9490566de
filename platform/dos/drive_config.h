// Which host directory stands behind each DOS drive letter, where the program starts, and the
// volume labels: read once at start-up from the environment.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kestrelon {

struct DriveConfig {
    std::map<char, std::string> roots;   // 'C' -> "/" ...
    std::string workingDirectory;        // host working directory at start
    std::map<char, std::string> labels;  // volume labels, only when set

    // KESTRELON_DRIVES ("C=/,D=/mnt/usb"; default C: = "/"), KESTRELON_LABEL_<X>, getcwd.
    static DriveConfig FromEnvironment();

    // The same from given settings: `lookup` returns a variable's value, if set.
    using Lookup = std::function<std::optional<std::string>(std::string_view name)>;
    static DriveConfig FromSettings(const Lookup& lookup, std::string workingDirectory);
};

}  // namespace kestrelon
