// Which host directory stands behind each DOS drive letter, where the program starts, and the
// volume labels. The host reads them from its settings; the model only takes them.
#pragma once

#include <map>
#include <string>

namespace kestrelon {

struct DriveConfig {
    std::map<char, std::string> roots;   // 'C' -> "/" ...
    std::string workingDirectory;        // host working directory at start
    std::map<char, std::string> labels;  // volume labels, only when set

    // C: = "/", starting in the process's working directory, no labels: the map of a PC built
    // without one.
    static DriveConfig HostDefault();
};

}  // namespace kestrelon
