// A copy's sources and target resolved through DOS: attributes tell a directory from a file,
// a search expands a pattern, 39h makes a missing target directory.
#include "commands/copy_target.h"

#include "commands/command_context.h"
#include "commands/copy_file.h"
#include "platform/dos/dta_layout.h"
#include "platform/services/dos_calls.h"
#include "platform/services/dos_file_calls.h"

namespace kestrelon {
namespace {

// Normal, read-only and archive files: what a copy takes from a pattern, as DOS COPY does.
constexpr uint16_t kCopySearchAttribute = 0x00;

std::string_view LastName(std::string_view path) {
    return path.substr(DirectoryOf(path).size());
}

bool IsRoot(std::string_view path) {
    return path == "\\" || (path.size() == 3 && path[1] == ':' && path[2] == '\\');
}

// "." and "..", alone or at the end of a path: a directory, whatever DOS says of its attributes.
bool NamesDotEntry(std::string_view path) {
    std::string_view last = LastName(path);
    return last == "." || last == "..";
}

bool IsDrive(std::string_view path) {
    return path.size() == 2 && path[1] == ':';
}

enum class Found : uint8_t { Directory, File, Nothing, Unreachable };

Found WhatIs(CommandContext& shell, std::string_view path) {
    DosResult<uint8_t> attributes = DosGetAttributes(shell.services, path);
    if (attributes.ok()) {
        return HasAttribute(attributes.value(), FileAttribute::Directory) ? Found::Directory
                                                                          : Found::File;
    }
    return attributes.error() == DosError::FileNotFound ? Found::Nothing : Found::Unreachable;
}

CopyTarget DirectoryTarget(std::string path) {
    if (!path.ends_with('\\') && !path.ends_with(':')) {
        path += '\\';
    }
    return CopyTarget{true, std::move(path)};
}

Result<CopyTarget, FileError> MadeDirectory(CommandContext& shell, std::string_view path) {
    if (!DosMakeDirectory(shell.services, path).ok()) {
        return FileError::cannotCreateSubdir;
    }
    return DirectoryTarget(std::string(path));
}

}  // namespace

bool TypedWildcards(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

Result<SourceFiles, FileError> ExpandCopySource(CommandContext& shell, std::string_view typed) {
    SourceFiles sources;
    if (!TypedWildcards(typed)) {
        sources.files.push_back(CopySource{std::string(typed), std::string(LastName(typed))});
        return sources;
    }
    sources.count = SourceCount::Many;
    const std::string directory(DirectoryOf(typed));
    DosSetDta(shell.services, shell.search.searchDTA);
    for (DosResult<void> found = DosFindFirst(shell.services, typed, kCopySearchAttribute);
         found.ok(); found = DosFindNext(shell.services)) {
        std::string name = shell.machine.memory.ReadString(
            shell.search.searchDTA + DtaOffset(DtaField::Name), kDtaNameBytes - 1);
        sources.files.push_back(CopySource{directory + name, name});
    }
    if (sources.files.empty()) {
        return FileError::fileNotFound;
    }
    return sources;
}

Result<CopyTarget, FileError> ResolveCopyTarget(CommandContext& shell, std::string_view typed,
                                                SourceCount count) {
    if (IsDrive(typed) || IsRoot(typed) || NamesDotEntry(typed)) {
        return DirectoryTarget(std::string(typed));
    }
    if (typed.ends_with('\\')) {
        std::string_view directory = typed.substr(0, typed.size() - 1);
        switch (WhatIs(shell, directory)) {
            case Found::Directory:
                return DirectoryTarget(std::string(typed));
            case Found::File:
                return FileError::fileCreationError;
            case Found::Nothing:
            case Found::Unreachable:
                return MadeDirectory(shell, directory);
        }
    }
    switch (WhatIs(shell, typed)) {
        case Found::Directory:
            return DirectoryTarget(std::string(typed));
        case Found::File:
            if (count == SourceCount::Many) {
                return FileError::fileCreationError;  // would take one file after another
            }
            break;
        case Found::Nothing:
        case Found::Unreachable:
            if (count == SourceCount::Many) {
                return MadeDirectory(shell, typed);
            }
            break;
    }
    return CopyTarget{false, std::string(typed)};
}

std::string TargetFor(const CopyTarget& target, const CopySource& source) {
    return target.isDirectory ? target.path + source.name : target.path;
}

}  // namespace kestrelon
