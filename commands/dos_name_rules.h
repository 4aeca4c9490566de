// The rule a new DOS name keeps: at most 8 characters, optionally a dot and at most 3 more,
// none of the characters DOS forbids, no wildcards.
#pragma once

#include <string_view>

namespace kestrelon {

bool IsValidDosName(std::string_view name);

// The last name of a path: C:\DOS\NEW gives NEW, A:X gives X.
std::string_view LastPathName(std::string_view path);

}  // namespace kestrelon
