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

// The host name a new entry (a file created, a directory made, a rename's target) gets from
// the name typed: only a valid 8.3 name of ASCII characters, upper-cased as DOS stores it
// ("read.me" -> "READ.ME"). A name DOS cannot hold (a blank, a second dot, a part too long, a
// forbidden or non-ASCII character) is PathNotFound; a device's name is AccessDenied.
DosResult<std::string> NewHostName(std::string_view typed);

}  // namespace kestrelon::host
