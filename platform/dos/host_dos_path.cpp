// Splitting and lexical resolution of DOS paths.
#include "platform/dos/host_dos_path.h"

#include <algorithm>

#include "platform/dos/dos_devices.h"

namespace kestrelon::host {
namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Checks characters and a leading dot only: length and the number of dots are not looked at here,
// so "A.B.C" passes.
bool IsValidName(std::string_view name, Wildcards wildcards) {
    if (name.empty() || name[0] == '.') {
        return false;
    }
    for (const char c : name) {
        if (c == '.') {
            continue;
        }
        if (c == '*' || c == '?') {
            if (wildcards == Wildcards::Refused) {
                return false;
            }
            continue;
        }
        if (!IsValidDosNameChar(static_cast<uint8_t>(c))) {
            return false;
        }
    }
    return true;
}

}  // namespace

// "D:..\UTIL\X.TXT" gives drive 3, not absolute, and the components "..", "UTIL" and "X.TXT"; "."
// and ".." are kept as text for ResolveSteps. "C:" alone gives drive 2 and no components.
DosResult<DosPathText> SplitDosPath(std::string_view path) {
    DosPathText result;
    if (path.size() >= 2 && path[1] == ':') {
        const char letter = path[0];
        if (letter >= 'a' && letter <= 'z') {
            result.drive = static_cast<uint8_t>(letter - 'a');
        } else if (letter >= 'A' && letter <= 'Z') {
            result.drive = static_cast<uint8_t>(letter - 'A');
        } else {
            return DosError::InvalidDrive;
        }
        path.remove_prefix(2);
    }
    result.absolute = !path.empty() && IsSeparator(path[0]);
    // n separators part at most n + 1 names, so the list never grows while it is filled.
    result.components.reserve(
        static_cast<size_t>(std::count_if(path.begin(), path.end(), IsSeparator)) + 1);
    size_t at = 0;
    while (at < path.size()) {
        // A run of separators counts as one, and a trailing one leaves `end` equal to `at`, so no
        // component is ever empty.
        while (at < path.size() && IsSeparator(path[at])) {
            ++at;
        }
        size_t end = at;
        while (end < path.size() && !IsSeparator(path[end])) {
            ++end;
        }
        if (end > at) {
            result.components.emplace_back(path.substr(at, end - at));
        }
        at = end;
    }
    return result;
}

DosResult<std::vector<PathStep>> ResolveSteps(std::vector<PathStep> base,
                                              const std::vector<std::string>& components,
                                              Wildcards lastName) {
    base.reserve(base.size() + components.size());
    for (size_t i = 0; i < components.size(); ++i) {
        std::string_view name = components[i];
        if (name == ".") {
            continue;
        }
        if (name == "..") {
            // An empty base is the root. Above it, ".." takes back the last step, whether it came
            // from `base` or from an earlier component.
            if (base.empty()) {
                return DosError::PathNotFound;
            }
            base.pop_back();
            continue;
        }
        // Comes after the tests for "." and "..", which would otherwise be stripped to nothing and
        // refused. "..." does end up empty, and IsValidName refuses it.
        while (!name.empty() && name.back() == '.') {
            name.remove_suffix(1);
        }
        // Last by position among the components as typed: in "*.TXT\.." the wildcard name is not
        // last, so it is refused even though ".." would drop it.
        const bool last = i + 1 == components.size();
        if (!IsValidName(name, last ? lastName : Wildcards::Refused)) {
            return DosError::PathNotFound;
        }
        base.push_back({std::string(name), false});
    }
    return base;
}

DosResult<std::string> NewHostName(std::string_view typed) {
    const bool ascii = std::all_of(typed.begin(), typed.end(),
                                   [](char c) { return static_cast<uint8_t>(c) < 0x80; });
    const std::optional<FcbName> name = ToFcbName(typed, Wildcards::Refused);
    if (!ascii || !name || typed == "." || typed == "..") {
        return DosError::PathNotFound;
    }
    // The device test sees the name in its stored form, and only once the name has proved valid,
    // so an invalid name is PathNotFound first.
    std::string stored = FromFcbName(*name);
    if (DeviceNamed(stored)) {
        return DosError::AccessDenied;  // the name is the device's
    }
    return stored;
}

}  // namespace kestrelon::host
