// What a copy's typed source and target name: the source files (a name, or a wildcard pattern
// expanded in its directory), and whether the target is a directory that takes each source
// under its own name or one file name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "browser/file_error.h"
#include "platform/result.h"

namespace kestrelon {

struct CommandContext;

struct CopySource {
    std::string path;  // as DOS takes it: C:\DOS\X.COM, or X.COM in the current directory
    std::string name;  // its last name, for a directory target
};

enum class SourceCount : uint8_t { One, Many };

struct SourceFiles {
    std::vector<CopySource> files;
    SourceCount count = SourceCount::One;
};
// A typed source's files, or the error to report (a pattern that finds nothing).
Result<SourceFiles, FileError> ExpandCopySource(CommandContext& shell, std::string_view typed);

struct CopyTarget {
    bool isDirectory = false;
    std::string path;  // a directory target ends in '\' or ':'
};

// A drive (X:), a name ending in '\' and an existing directory are directory targets; a
// directory that does not exist is made for a name ending in '\', and for several sources any
// name that does not exist. Several sources onto an existing file are refused.
Result<CopyTarget, FileError> ResolveCopyTarget(CommandContext& shell, std::string_view typed,
                                                SourceCount count);

// The target of one source: the directory joined with the source's name, or the file name.
std::string TargetFor(const CopyTarget& target, const CopySource& source);

bool TypedWildcards(std::string_view name);

}  // namespace kestrelon
