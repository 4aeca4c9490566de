// Walking DOS paths down host directories.
#include "platform/dos/host_path_walker.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos/dos_devices.h"

namespace kestrelon::host {
namespace {

bool IsListableType(uint8_t type) {
    return type == DT_REG || type == DT_DIR || type == DT_LNK || type == DT_UNKNOWN;
}

// The index of the entry that a step names in a directory: by its host name, or by a DOS name
// that finds exactly one entry; a step names nothing that cannot be listed.
DosResult<size_t> FindStep(const AliasTable& aliases, const PathStep& step) {
    std::optional<size_t> index;
    if (step.isHostName) {
        index = aliases.FindHostName(step.name);
    } else if (const Lookup found = aliases.Find(step.name); found.kind == LookupKind::Found) {
        index = found.index;
    }
    if (!index || !IsListableType(aliases.Entries()[*index].type)) {
        return DosError::PathNotFound;
    }
    return *index;
}

// The directory a step reaches. The name, one component, is opened from its open parent
// without following a link, so no path is walked again from the root; a link is followed from
// the root, below it.
DosResult<UniqueFd> OpenStep(const OpenDirectory& parent, const std::string& hostName, int root,
                             const std::string& relative, const CallContext& onTheWay) {
    SysResult<UniqueFd> next =
        OpenBeneath(parent.fd.get(), hostName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (!next.ok() && (next.error() == ELOOP || next.error() == ENOTDIR)) {
        next = OpenBeneath(root, relative, O_RDONLY | O_DIRECTORY);
    }
    if (!next.ok()) {
        const int error = next.error();
        if (error == ENOENT || error == ENOTDIR || error == EXDEV || error == ELOOP) {
            return DosError::PathNotFound;
        }
        return FailureFromErrno(error, onTheWay);
    }
    return std::move(next.value());
}

}  // namespace

std::string JoinRelative(const std::string& relative, const std::string& name) {
    return relative.empty() ? name : relative + "/" + name;
}

std::string HostPathOf(const std::string& root, const std::string& relative) {
    if (relative.empty()) {
        return root;
    }
    return root == "/" ? "/" + relative : root + "/" + relative;
}

std::string ResolvedPath::RelativeOf(const std::string& name) const {
    return JoinRelative(parent.relative, name);
}

DosResult<UniqueFd> OpenDriveRoot(const Walk& walk) {
    SysResult<UniqueFd> root = OpenPath(walk.drive.root, O_RDONLY | O_DIRECTORY);
    if (!root.ok()) {
        return NotReady(walk.driveNumber, walk.direction);
    }
    return std::move(root.value());
}

bool IsOwnDosName(std::string_view name) {
    if (!std::all_of(name.begin(), name.end(),
                     [](char c) { return static_cast<uint8_t>(c) < 0x80; })) {
        return false;
    }
    const std::optional<FcbName> form = ToFcbName(name, Wildcards::Refused);
    return form && FromFcbName(*form) == name && !DeviceNamed(name);
}

namespace {

// The directory a step names directly, with no listing: the name is its own DOS name, the
// directory holding it has no table kept (a kept table may give that DOS name to a case twin
// or to nothing, from the directory's history), and the host has a directory of exactly that
// name. Nothing otherwise: the step is looked up in the table.
std::optional<UniqueFd> OpenOwnName(const Walk& walk, const OpenDirectory& directory,
                                    const PathStep& step) {
    if (!IsOwnDosName(step.name) ||
        walk.cache.Find({directory.info.st_dev, directory.info.st_ino}) != nullptr) {
        return std::nullopt;
    }
    SysResult<UniqueFd> next =
        OpenBeneath(directory.fd.get(), step.name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (!next.ok()) {
        return std::nullopt;
    }
    return std::move(next.value());
}

// The host name and DOS name a step reaches, and the directory's descriptor; through the table
// of `directory`, read when it is not yet.
struct Reached {
    UniqueFd fd;
    std::string hostName;
    std::string shown;
};

DosResult<Reached> ReachStep(const Walk& walk, OpenDirectory& directory, const PathStep& step,
                             int root, const CallContext& onTheWay) {
    if (std::optional<UniqueFd> own = OpenOwnName(walk, directory, step)) {
        return Reached{std::move(*own), step.name, step.name};
    }
    if (directory.cache == nullptr) {
        const SysResult<CachedDirectory*> table =
            walk.cache.TableOf(directory.fd.get(), directory.info, walk.now);
        if (!table.ok()) {
            return FailureFromErrno(table.error(), onTheWay);
        }
        directory.cache = table.value();
    }
    const AliasTable& aliases = directory.cache->table;
    const AliasEntry& entry = aliases.Entries()[TRY(FindStep(aliases, step))];
    std::string hostName = entry.hostName;
    UniqueFd fd = TRY(OpenStep(directory, hostName, root, JoinRelative(directory.relative, hostName),
                               onTheWay));
    return Reached{std::move(fd), std::move(hostName), FromFcbName(entry.dosName)};
}

}  // namespace

DosResult<OpenDirectory> OpenDirectories(const Walk& walk, int root,
                                         std::span<const PathStep> steps, LastTable lastTable) {
    const CallContext onTheWay{walk.driveNumber, PathPart::Directory, walk.direction};
    OpenDirectory directory;
    SysResult<UniqueFd> opened = OpenBeneath(root, "", O_RDONLY | O_DIRECTORY);
    if (!opened.ok()) {
        return NotReady(walk.driveNumber, walk.direction);
    }
    directory.fd = std::move(opened.value());
    for (size_t i = 0;; ++i) {
        const SysResult<struct stat> info = StatFd(directory.fd.get());
        if (!info.ok()) {
            return FailureFromErrno(info.error(), onTheWay);
        }
        directory.info = info.value();
        directory.cache = nullptr;
        if (i == steps.size()) {
            break;
        }
        Reached reached = TRY(ReachStep(walk, directory, steps[i], root, onTheWay));
        std::string text = directory.dosText.empty() ? reached.shown
                                                     : directory.dosText + "\\" + reached.shown;
        if (text.size() > kMostDirectoryText) {
            return DosError::PathNotFound;
        }
        directory.fd = std::move(reached.fd);
        directory.relative = JoinRelative(directory.relative, reached.hostName);
        directory.dosText = std::move(text);
        directory.hostNames.push_back(std::move(reached.hostName));
    }
    if (lastTable == LastTable::Read) {
        const SysResult<CachedDirectory*> table =
            walk.cache.TableOf(directory.fd.get(), directory.info, walk.now);
        if (!table.ok()) {
            return FailureFromErrno(table.error(), onTheWay);
        }
        directory.cache = table.value();
    }
    return directory;
}

DosResult<ResolvedPath> ResolvePath(const Walk& walk, std::span<const PathStep> steps) {
    ResolvedPath resolved;
    resolved.root = TRY(OpenDriveRoot(walk));
    const std::span<const PathStep> directories =
        steps.empty() ? steps : steps.first(steps.size() - 1);
    resolved.parent =
        TRY(OpenDirectories(walk, resolved.root.get(), directories, LastTable::Read));
    if (steps.empty()) {
        return resolved;
    }
    const PathStep& last = steps.back();
    resolved.lastName = last.name;
    const AliasTable& aliases = resolved.parent.cache->table;
    if (last.isHostName) {
        if (const std::optional<size_t> index = aliases.FindHostName(last.name)) {
            resolved.lookup = {LookupKind::Found, *index};
        }
    } else {
        resolved.lookup = aliases.Find(last.name);
    }
    return resolved;
}

SysResult<struct stat> StatEntry(int root, const OpenDirectory& parent, const AliasEntry& entry) {
    SysResult<struct stat> info = StatAt(parent.fd.get(), entry.hostName, Follow::NotLinks);
    if (!info.ok() || !S_ISLNK(info.value().st_mode)) {
        return info;
    }
    const UniqueFd target =
        TRY(OpenBeneath(root, JoinRelative(parent.relative, entry.hostName), O_PATH));
    return StatFd(target.get());
}

}  // namespace kestrelon::host
