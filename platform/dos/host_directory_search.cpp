// Directory searches: the entries of a directory that match a DOS pattern and search
// attribute, in directory order, with "." and ".." and the volume label where DOS shows them.
// The start takes the names; each entry is read when the search reaches it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <tuple>
#include <utility>

#include "platform/dos/dos_names.h"
#include "platform/dos/host_attributes.h"
#include "platform/dos/host_file_system_state.h"
#include "platform/dos/host_pseudo_file_systems.h"

namespace kestrelon {

using namespace host;

namespace {

// Fits the label to the fixed width of an FcbName: a short one is padded with blanks, a long one
// is cut. The characters run straight on from the name part into the extension, so a label is
// matched against patterns like any other name.
FcbName LabelName(const std::string& label) {
    FcbName name;
    name.fill(' ');
    std::copy_n(label.begin(), std::min(label.size(), name.size()), name.begin());
    return name;
}

// An entry's attributes, times and size as its stat gives them; its names are set apart.
void TakeStat(FoundEntry& entry, LocalTimeCache& times, const DirectorySearch& search,
              uint8_t attributes, const struct stat& info) {
    entry.attributes = attributes;
    std::tie(entry.time, entry.date) = times.DosTimestampOf(info.st_mtim.tv_sec, search.startedAt);
    entry.size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
    entry.writeTime = host::FileTimeOf(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
}

// A leading entry: the label, "." or "..", which have no host name.
FoundEntry EntryOf(LocalTimeCache& times, const DirectorySearch& search, std::string name,
                   uint8_t attributes, const struct stat& info) {
    FoundEntry entry;
    entry.name = std::move(name);
    TakeStat(entry, times, search, attributes, info);
    return entry;
}

// An entry as it is now: its stat and where its stored attributes are read. The entry's own
// name is stated through the directory's descriptor without following a link; a link is
// followed only below the drive's root, and its target's attributes are read through the
// descriptor that reached it, so no path is walked again. A search without links leaves out a
// link's directory, never a link's file. The source refers to the entry's name, or to the
// target's path held here: the entry is filled in place and read where it is.
struct EntryNow {
    struct stat info {};
    AttributeSource source;
    UniqueFd target;         // a link's target, while its attributes are read
    std::string targetPath;  // the path through the target's descriptor
};

bool LookAt(const DirectorySearch& search, const AliasEntry& entry, EntryNow& now) {
    now.target = UniqueFd();
    if (fstatat(search.directory.get(), entry.hostName.c_str(), &now.info, AT_SYMLINK_NOFOLLOW) !=
        0) {
        return false;  // gone since the start, or unreadable
    }
    if (!S_ISLNK(now.info.st_mode)) {
        now.source = {entry.hostName, Follow::NotLinks, search.directory.get()};
        return true;
    }
    SysResult<UniqueFd> target =
        OpenBeneath(search.root.get(), JoinRelative(search.relative, entry.hostName), O_PATH);
    if (!target.ok() || fstat(target.value().get(), &now.info) != 0) {
        return false;
    }
    if (S_ISDIR(now.info.st_mode) && (search.searchAttribute & kSearchWithoutLinks) != 0) {
        return false;
    }
    now.targetPath = DescriptorPath(target.value().get());
    now.source = {now.targetPath, Follow::Links};
    now.target = std::move(target.value());
    return true;
}

// A walk's search leaves out the directories of the kernel's pseudo file systems: the root of
// one mounted here (a device of its own, whose type is read through an O_PATH descriptor, which
// sets off no automount), and every directory of a walk that starts inside one.
bool OnPseudoFileSystem(const DirectorySearch& search, const AliasEntry& entry,
                        const struct stat& info) {
    if (info.st_dev == search.key.first) {
        if (!search.onPseudoFileSystem) {
            search.onPseudoFileSystem = OnKernelPseudoFileSystem(search.directory.get());
        }
        return *search.onPseudoFileSystem;
    }
    const SysResult<UniqueFd> mounted =
        OpenBeneath(search.directory.get(), entry.hostName, O_PATH | O_NOFOLLOW);
    return mounted.ok() && OnKernelPseudoFileSystem(mounted.value().get());
}

// Whether an entry of the type its listing gave may be a directory the search returns: a
// link only where links are followed, an entry of no given type always.
bool MayBeDirectory(const DirectorySearch& search, const AliasEntry& entry) {
    switch (entry.type) {
        case DT_DIR:
        case DT_UNKNOWN:
            return true;
        case DT_LNK:
            return (search.searchAttribute & kSearchWithoutLinks) == 0;
        default:
            return false;
    }
}

// Whether a candidate's DOS name is a match for the search's name or pattern.
bool MatchesName(const DirectorySearch& search, const FcbName& name) {
    return !search.pattern || search.patternTakesAll || MatchesFcbPattern(*search.pattern, name);
}

// Each of the three special bits an entry has must also be in the search attribute; other bits,
// such as read-only, never hide it. A hidden directory searched for with kDirectory alone leaves
// kHidden over and is not shown.
bool Shown(uint8_t attributes, uint8_t searchAttribute) {
    return (attributes & (kHidden | kSystem | kDirectory) & ~searchAttribute) == 0;
}

// The volume label leads a search of the root that asks for it, when the name matches it.
void AddLabel(LocalTimeCache& times, DirectorySearch& search, const host::ResolvedPath& path,
              const std::string& label) {
    const FcbName name = LabelName(label);
    const bool matches = search.pattern ? MatchesFcbPattern(*search.pattern, name)
                                        : ToFcbName(path.lastName, Wildcards::Refused) == name;
    if (matches) {
        FoundEntry entry =
            EntryOf(times, search, FromFcbName(name), kVolumeLabel, path.parent.info);
        entry.size = 0;
        search.leading.push_back(std::move(entry));
    }
}

// "." and ".." lead a search below the root, each when the pattern matches it; ".." carries
// the stat of the directory above, as the walk down to this one found it.
void AddDotEntries(LocalTimeCache& times, DirectorySearch& search, const host::ResolvedPath& path) {
    search.leading.reserve(search.leading.size() + 2);
    FcbName dot;
    dot.fill(' ');
    dot[0] = '.';
    if (MatchesFcbPattern(*search.pattern, dot)) {
        search.leading.push_back(EntryOf(times, search, ".", kDirectory, path.parent.info));
    }
    dot[1] = '.';
    if (MatchesFcbPattern(*search.pattern, dot)) {
        search.leading.push_back(EntryOf(times, search, "..", kDirectory, path.parent.above));
    }
}

// The search takes the directory's entries as they stand (all of them for a pattern, the one
// found for a plain name) and the descriptors through which each entry is read.
void TakeDirectory(DirectorySearch& search, host::ResolvedPath& path) {
    search.entries = path.parent.cache->table.SharedEntries();
    if (search.pattern) {
        search.end = static_cast<uint32_t>(search.entries->size());
    } else if (path.Found()) {
        search.begin = static_cast<uint32_t>(path.lookup.index);
        search.end = search.begin + 1;
    }
    search.key = {path.parent.info.st_dev, path.parent.info.st_ino};
    search.relative = path.parent.relative;
    search.directory = std::move(path.parent.fd);
    search.root = std::move(path.root);
}

// A walk's search (one that leaves out links) has the subdirectories it may return read ahead,
// in its order, since the walk goes into each of them next. The first is left to the walk: it
// goes into it at once, before a thread just woken could have read it, and would wait.
void ReadAheadOfWalk(host::DirectoryCache& cache, const DirectorySearch& search) {
    if ((search.searchAttribute & kSearchWithoutLinks) == 0 || !search.pattern || !search.entries) {
        return;
    }
    const bool everySubdirectory = (search.searchAttribute & kSearchEverySubdirectory) != 0;
    std::vector<std::string> subdirectories;
    bool first = true;
    for (uint32_t at = search.begin; at < search.end; ++at) {
        const host::AliasEntry& entry = (*search.entries)[at];
        if (MayBeDirectory(search, entry) &&
            (everySubdirectory || MatchesName(search, entry.dosName))) {
            if (!std::exchange(first, false)) {
                subdirectories.push_back(entry.hostName);
            }
        }
    }
    // A walk that looks for files by name reads the few that match itself.
    cache.ReadAheadOf(
        search.key, search.directory.Shared(), subdirectories,
        everySubdirectory ? host::AttributesAhead::DirectoriesOnly : host::AttributesAhead::All);
}

}  // namespace

DosResult<DirectorySearch> FileSystem::StartSearch(std::string_view pattern,
                                                   uint8_t searchAttribute) {
    Resolution resolution = TRY(Resolve(*state_, pattern, Direction::Reading, Wildcards::Allowed));
    host::ResolvedPath& path = resolution.path;
    const bool wildcards = HasWildcards(path.lastName);
    DirectorySearch search;
    search.startedAt = host::RealTimeNanoseconds();
    search.nothing = wildcards ? DosError::NoMoreFiles : DosError::FileNotFound;
    search.searchAttribute = searchAttribute;
    search.drive = resolution.target.drive;
    if (path.NamesRoot()) {
        return search;
    }
    const bool everySubdirectory = (searchAttribute & kSearchEverySubdirectory) != 0;
    if (wildcards || everySubdirectory) {
        search.pattern = ToFcbPattern(path.lastName);
        if (!search.pattern) {
            if (!everySubdirectory) {
                return search;
            }
            search.pattern = FcbName{};  // no 8.3 form: no DOS name matches, every directory does
        }
        search.patternTakesAll = std::all_of(search.pattern->begin(), search.pattern->end(),
                                             [](char c) { return c == '?'; });
    }
    const bool inRoot = path.parent.hostNames.empty();
    const host::DriveState& drive = *state_->drives[resolution.target.drive];
    if (inRoot && (searchAttribute & kVolumeLabel) != 0 && !everySubdirectory && drive.label) {
        AddLabel(state_->localTimes, search, path, *drive.label);
    }
    if (searchAttribute == kVolumeLabel) {
        return search;
    }
    if (!inRoot && search.pattern && (searchAttribute & kDirectory) != 0 && !everySubdirectory) {
        AddDotEntries(state_->localTimes, search, path);
    }
    TakeDirectory(search, path);
    ReadAheadOfWalk(state_->cache, search);
    return search;
}

std::optional<FoundEntry> FileSystem::NextFound(const DirectorySearch& search, uint32_t& position) {
    FoundEntry found;
    if (!NextFound(search, position, found)) {
        return std::nullopt;
    }
    return found;
}

bool FileSystem::NextFound(const DirectorySearch& search, uint32_t& position, FoundEntry& found) {
    const auto leading = static_cast<uint32_t>(search.leading.size());
    if (position < leading) {
        found = search.leading[position++];
        return true;
    }
    // The cache keeps the attributes read before; a directory it has let go is read uncached.
    host::CachedDirectory* directory = state_->cache.Find(search.key, search.cached);
    const bool everySubdirectory = (search.searchAttribute & kSearchEverySubdirectory) != 0;
    EntryNow seen;
    for (uint32_t at = search.begin + (position - leading); at < search.end; ++at) {
        const host::AliasEntry& entry = (*search.entries)[at];
        // An entry that does not match is still a candidate as a subdirectory where the
        // search returns every one and the listing's type allows it.
        const bool matches = MatchesName(search, entry.dosName);
        if (!matches && (!everySubdirectory || !MayBeDirectory(search, entry))) {
            continue;
        }
        if (!LookAt(search, entry, seen) ||
            (!S_ISREG(seen.info.st_mode) && !S_ISDIR(seen.info.st_mode)) ||
            (!matches && !S_ISDIR(seen.info.st_mode))) {
            continue;
        }
        if ((search.searchAttribute & kSearchWithoutLinks) != 0 && S_ISDIR(seen.info.st_mode) &&
            OnPseudoFileSystem(search, entry, seen.info)) {
            continue;
        }
        const std::optional<uint8_t> stored =
            state_->cache.StoredAttributeOf(directory, seen.info, seen.source, search.startedAt);
        const uint8_t attributes = host::DosAttributesOf(seen.info, entry.dotName, stored);
        if (Shown(attributes, search.searchAttribute)) {
            position = leading + (at - search.begin) + 1;
            AssignFcbName(found.name, entry.dosName);
            found.hostName = entry.hostName;
            TakeStat(found, state_->localTimes, search, attributes, seen.info);
            return true;
        }
    }
    position = search.Positions();
    return false;
}

DosResult<std::vector<FoundEntry>> FileSystem::Search(std::string_view pattern,
                                                      uint8_t searchAttribute) {
    DirectorySearch started = TRY(StartSearch(pattern, searchAttribute));
    std::vector<FoundEntry> found;
    uint32_t position = 0;
    while (std::optional<FoundEntry> entry = NextFound(started, position)) {
        found.push_back(std::move(*entry));
    }
    if (found.empty()) {
        return started.nothing;
    }
    return found;
}

}  // namespace kestrelon
