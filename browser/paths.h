// Moving the shell between drives and directories: the path change every path command ends
// with, and Enter on a directory entry.
#pragma once

#include <cstdint>
#include <string_view>

namespace kestrelon {

struct Shell;

enum class PathChange : uint8_t { Changed, Failed };

// A path beginning "X:" first makes drive X current; then the whole path becomes the current
// directory of its drive. A drive that is not a letter, or that DOS does not make current,
// fails with nothing changed; a failed directory change leaves the drive selected.
PathChange ChangePath(Shell& shell, std::string_view path);

}  // namespace kestrelon
