// DOS paths as programs give them ("D:..\UTIL\X.TXT", '\' or '/', relative to the drive's current
// directory), split and resolved lexically in the DOS namespace: "." dropped, ".." taken back,
// and refused at a root, as DOS refuses it. Pure: no file system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_names.h"
#include "platform/dos/dos_result.h"

namespace kestrelon::host {

struct DosPathText {
    std::optional<uint8_t> drive;  // 0 = A, when the path names one
    bool absolute = false;         // begins at the root
    std::vector<std::string> components;
};

DosResult<DosPathText> SplitDosPath(std::string_view path);

// One directory or name on the way from a drive's root: a host name already known (from the
// current directory), or a name as the program typed it, still to look up.
struct PathStep {
    std::string name;
    bool isHostName = false;
    bool operator==(const PathStep&) const = default;
};

// Appends `components` to `base`. Trailing dots leave a name ("FOO." is "FOO"); a name that is
// only dots, begins with a dot or holds a character DOS forbids is refused with PathNotFound.
// Wildcards are taken in the last name only, when allowed.
DosResult<std::vector<PathStep>> ResolveSteps(std::vector<PathStep> base,
                                              const std::vector<std::string>& components,
                                              Wildcards lastName);

}  // namespace kestrelon::host
