// Walking DOS paths down host directories.
#include "platform/dos/host_path_walker.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/dos_devices.h"
#include "platform/dos/dos_names.h"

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

// The 8.3 form of a name of ASCII characters that is a valid DOS name and no device's
// ("readme.txt" gives "README.TXT").
std::optional<std::string> DosFormOf(std::string_view name) {
    if (!std::all_of(name.begin(), name.end(),
                     [](char c) { return static_cast<uint8_t>(c) < 0x80; })) {
        return std::nullopt;
    }
    const std::optional<FcbName> form = ToFcbName(name, Wildcards::Refused);
    if (!form) {
        return std::nullopt;
    }
    std::string dosName = FromFcbName(*form);
    if (DeviceNamed(dosName)) {
        return std::nullopt;
    }
    return dosName;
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

namespace {

// Whether the stat of the root's path now shows the directory kept, as it was: the same
// device and inode, and the same change time, which was settled when the root was kept, so
// that no change of its mode, owner or access list since can share that stamp.
bool SameRootUnchanged(const struct stat& now, const struct stat& kept) {
    return now.st_dev == kept.st_dev && now.st_ino == kept.st_ino &&
           SameTime(now.st_ctim, kept.st_ctim);
}

}  // namespace

// Opening the root's path answers what its stat answers where the stat shows the kept root
// unchanged: the path reaches the same directory, through directories that let the stat
// through as they let the open through, and the directory's permissions are those that let
// it be opened. So the kept descriptor serves, for one stat in place of an open, a stat of the
// descriptor and a close. Any other answer opens the path again, as every call did before: a
// root removed, replaced (its inode reused by a new directory included: a new change time) or
// made unreadable answers "not ready" as it did.
DosResult<DriveRoot> OpenDriveRoot(const Walk& walk) {
    DriveState& drive = walk.drive;
    if (drive.keptRoot) {
        const SysResult<struct stat> now = StatAt(AT_FDCWD, drive.root, Follow::Links);
        if (now.ok() && SameRootUnchanged(now.value(), drive.keptRoot->info)) {
            return DriveRoot{DirectoryFd(drive.keptRoot->fd), now.value()};
        }
        drive.keptRoot.reset();
    }
    SysResult<UniqueFd> opened = OpenPath(drive.root, O_RDONLY | O_DIRECTORY);
    if (!opened.ok()) {
        return NotReady(walk.driveNumber, walk.direction);
    }
    const SysResult<struct stat> info = StatFd(opened.value().get());
    if (!info.ok()) {
        return FailureFromErrno(info.error(),
                                {walk.driveNumber, PathPart::Directory, walk.direction});
    }
    auto fd = std::make_shared<const UniqueFd>(std::move(opened.value()));
    if (Settled(info.value().st_ctim, walk.now)) {
        drive.keptRoot = KeptRoot{fd, info.value()};
    }
    return DriveRoot{DirectoryFd(std::move(fd)), info.value()};
}

bool IsOwnDosName(std::string_view name) {
    const std::optional<std::string> form = DosFormOf(name);
    return form && *form == name;
}

namespace {

DirectoryKey KeyOf(const struct stat& info) {
    return {info.st_dev, info.st_ino};
}

// A directory on the walk: a kept descriptor, or one opened for this walk alone, or the root.
struct Level {
    UniqueFd owned;
    std::shared_ptr<const UniqueFd> kept;
    int fd = -1;
    struct stat info {};
};

// The stat of `name` in the open directory `at`, a link not followed, while it names the
// directory `key`.
std::optional<struct stat> StatWhileNaming(int at, const std::string& name,
                                           const DirectoryKey& key) {
    const SysResult<struct stat> now = StatAt(at, name, Follow::NotLinks);
    if (!now.ok() || !S_ISDIR(now.value().st_mode) || KeyOf(now.value()) != key) {
        return std::nullopt;
    }
    return now.value();
}

// The directory's descriptor `fd` (its stat is `info`), kept for the next walks as `name` in
// `parent`.
Level KeptLevel(const Walk& walk, const DirectoryKey& parent, const std::string& name, UniqueFd fd,
                const struct stat& info) {
    std::shared_ptr<const UniqueFd> kept =
        walk.cache.KeepDescriptor(parent, name, std::move(fd), KeyOf(info));
    const int number = kept->get();
    return Level{{}, std::move(kept), number, info};
}

// The directory `name` names in the open directory `at` (whose stat is `atInfo`), by that name
// alone, a link not followed. A descriptor kept from an earlier walk serves while the name
// still names the same directory; one opened is kept for the next walk.
SysResult<Level> EnterByName(const Walk& walk, int at, const struct stat& atInfo,
                             const std::string& name) {
    const DirectoryKey parent = KeyOf(atInfo);
    if (const KeptDescriptor* kept = walk.cache.KeptDescriptorOf(parent, name)) {
        if (const std::optional<struct stat> now = StatWhileNaming(at, name, kept->key)) {
            return Level{{}, kept->fd, kept->fd->get(), *now};
        }
        walk.cache.ForgetDescriptor(parent, name);
    } else if (std::optional<DescriptorAhead> ahead =
                   walk.cache.DescriptorReadAhead(parent, name)) {
        // The read-ahead's descriptor serves as one opened now while the name names the same
        // directory with the same change time: nothing of the directory's own changed since.
        if (const std::optional<struct stat> now = StatWhileNaming(at, name, ahead->key);
            now && SameTime(now->st_ctim, ahead->changed)) {
            return KeptLevel(walk, parent, name, std::move(ahead->fd), *now);
        }
    }
    UniqueFd opened = TRY(OpenBeneath(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
    const struct stat info = TRY(StatFd(opened.get()));
    return KeptLevel(walk, parent, name, std::move(opened), info);
}

// The directory a listed entry of the directory `above` (below the root) reaches: by its name,
// or, for a link, from the root, below it.
DosResult<Level> EnterEntry(const Walk& walk, int at, const struct stat& atInfo,
                            const std::string& hostName, int root, const std::string& above,
                            const CallContext& onTheWay) {
    SysResult<Level> level = EnterByName(walk, at, atInfo, hostName);
    int error = level.ok() ? 0 : level.error();
    if (error == ELOOP || error == ENOTDIR) {
        SysResult<UniqueFd> linked =
            OpenBeneath(root, JoinRelative(above, hostName), O_RDONLY | O_DIRECTORY);
        error = linked.ok() ? 0 : linked.error();
        if (linked.ok()) {
            const SysResult<struct stat> info = StatFd(linked.value().get());
            if (!info.ok()) {
                return FailureFromErrno(info.error(), onTheWay);
            }
            const int fd = linked.value().get();
            level = Level{std::move(linked.value()), {}, fd, info.value()};
        }
    }
    if (error == ENOENT || error == ENOTDIR || error == EXDEV || error == ELOOP) {
        return DosError::PathNotFound;
    }
    if (error != 0) {
        return FailureFromErrno(error, onTheWay);
    }
    return std::move(level.value());
}

// A directory whose listing would cost more than looking its name up in every case: on ext4
// past four blocks of names, on tmpfs or Btrfs several hundred names.
constexpr off_t kListedUpTo = 16384;
// Names of at most this many letters are looked up in every case (64 spellings, and as many
// again with a trailing dot for a name without extension).
constexpr size_t kMostCasedLetters = 6;

// The one host name of a directory that a DOS name stands for where the directory's table is
// not kept: every spelling the host could hold under it (each letter in either case, and a
// trailing dot where the name has no extension) looked up, and exactly one found. Alone, that
// name keeps its 8.3 form in the table, so the DOS name is its own. Nothing where it has a
// twin, where the spellings reach one entry (a file system that ignores case), for a name of
// many letters, or where the directory is small enough to list.
std::optional<std::string> LoneHostName(const Walk& walk, int at, const struct stat& atInfo,
                                        const std::string& name) {
    if (atInfo.st_size <= kListedUpTo) {
        return std::nullopt;
    }
    const std::optional<std::string> form = DosFormOf(name);
    if (!form) {
        return std::nullopt;
    }
    const std::string& dosName = *form;
    if (const std::string* kept = walk.cache.LoneHostName(atInfo, dosName)) {
        return *kept;
    }
    std::vector<size_t> letters;
    for (size_t i = 0; i < dosName.size(); ++i) {
        if (dosName[i] >= 'A' && dosName[i] <= 'Z') {
            letters.push_back(i);
        }
    }
    if (letters.size() > kMostCasedLetters) {
        return std::nullopt;
    }
    const bool trailingDot = dosName.find('.') == std::string::npos;
    std::optional<std::string> found;
    for (uint32_t cases = 0; cases < (1u << letters.size()); ++cases) {
        std::string spelling = dosName;
        for (size_t bit = 0; bit < letters.size(); ++bit) {
            if ((cases >> bit & 1) != 0) {
                spelling[letters[bit]] = static_cast<char>(spelling[letters[bit]] - 'A' + 'a');
            }
        }
        for (int dot = 0; dot < (trailingDot ? 2 : 1); ++dot) {
            const std::string candidate = dot == 0 ? spelling : spelling + ".";
            const SysResult<struct stat> seen = StatAt(at, candidate, Follow::NotLinks);
            if (seen.ok() || (seen.error() != ENOENT && seen.error() != ENOTDIR)) {
                if (found) {
                    return std::nullopt;
                }
                found = candidate;
            }
        }
    }
    if (found) {
        walk.cache.KeepLoneHostName(atInfo, dosName, *found, walk.now);
    }
    return found;
}

// The directory reached, its host name and DOS name.
struct Reached {
    Level level;
    std::string hostName;
    std::string shown;
};

// A step from the directory `at`: directly by a name that is its own DOS name while the
// directory has no table kept (a kept table may give that DOS name to a case twin or to
// nothing, from the directory's history); else through the table, read when it is not yet.
DosResult<Reached> ReachStep(const Walk& walk, OpenDirectory& directory, int at,
                             const PathStep& step, int root, const CallContext& onTheWay) {
    if (walk.cache.Find(KeyOf(directory.info)) == nullptr) {
        if (IsOwnDosName(step.name)) {
            if (SysResult<Level> own = EnterByName(walk, at, directory.info, step.name); own.ok()) {
                return Reached{std::move(own.value()), step.name, step.name};
            }
        }
        if (const std::optional<std::string> lone =
                LoneHostName(walk, at, directory.info, step.name);
            lone && (!step.isHostName || *lone == step.name)) {
            if (SysResult<Level> own = EnterByName(walk, at, directory.info, *lone); own.ok()) {
                return Reached{std::move(own.value()), *lone,
                               FromFcbName(*ToFcbName(*lone, Wildcards::Refused))};
            }
        }
    }
    if (directory.cache == nullptr) {
        const SysResult<CachedDirectory*> table = walk.cache.TableOf(at, directory.info, walk.now);
        if (!table.ok()) {
            return FailureFromErrno(table.error(), onTheWay);
        }
        directory.cache = table.value();
    }
    const AliasTable& aliases = directory.cache->table;
    const AliasEntry& entry = aliases.Entries()[TRY(FindStep(aliases, step))];
    std::string hostName = entry.hostName;
    std::string shown = FromFcbName(entry.dosName);
    Level level =
        TRY(EnterEntry(walk, at, directory.info, hostName, root, directory.relative, onTheWay));
    return Reached{std::move(level), std::move(hostName), std::move(shown)};
}

// `path` with `name` as its next step.
void AppendStep(std::string& path, char separator, const std::string& name) {
    if (!path.empty()) {
        path += separator;
    }
    path += name;
}

}  // namespace

DosResult<OpenDirectory> OpenDirectories(const Walk& walk, const DriveRoot& root,
                                         std::span<const PathStep> steps, LastTable lastTable) {
    const CallContext onTheWay{walk.driveNumber, PathPart::Directory, walk.direction};
    OpenDirectory directory;
    directory.hostNames.reserve(steps.size());
    Level level{{}, {}, root.fd.get(), root.info};  // the root, the caller's
    for (const PathStep& step : steps) {
        directory.info = level.info;
        directory.above = level.info;
        directory.cache = nullptr;
        Reached reached = TRY(ReachStep(walk, directory, level.fd, step, root.fd.get(), onTheWay));
        const size_t separator = directory.dosText.empty() ? 0 : 1;
        if (directory.dosText.size() + separator + reached.shown.size() > kMostDirectoryText) {
            return DosError::PathNotFound;
        }
        level = std::move(reached.level);
        AppendStep(directory.relative, '/', reached.hostName);
        AppendStep(directory.dosText, '\\', reached.shown);
        directory.hostNames.push_back(std::move(reached.hostName));
    }
    if (steps.empty()) {
        directory.above = level.info;
    }
    directory.info = level.info;
    directory.cache = nullptr;
    // The caller's descriptor: one opened for this walk is handed over, a kept one or the
    // root's shared.
    if (level.owned.get() == level.fd) {
        directory.fd = DirectoryFd(std::move(level.owned));
    } else if (level.kept) {
        directory.fd = DirectoryFd(std::move(level.kept));
    } else {
        directory.fd = root.fd;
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
    const DriveRoot root = TRY(OpenDriveRoot(walk));
    resolved.root = root.fd;
    const std::span<const PathStep> directories =
        steps.empty() ? steps : steps.first(steps.size() - 1);
    resolved.parent = TRY(OpenDirectories(walk, root, directories, LastTable::Read));
    if (steps.empty()) {
        return resolved;
    }
    const PathStep& last = steps.back();
    resolved.lastName = last.name;
    if (HasWildcards(last.name)) {
        return resolved;  // a search's pattern: it names no one entry
    }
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
