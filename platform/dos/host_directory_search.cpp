// Directory searches: the entries of a directory that match a DOS pattern and search
// attribute, in directory order, with "." and ".." and the volume label where DOS shows them.
#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos/dos_names.h"
#include "platform/dos/host_attributes.h"
#include "platform/dos/host_file_system_state.h"

namespace kestrelon {

using namespace host;

namespace {

FcbName LabelName(const std::string& label) {
    FcbName name;
    name.fill(' ');
    std::copy_n(label.begin(), std::min(label.size(), name.size()), name.begin());
    return name;
}

FoundEntry EntryOf(std::string name, uint8_t attributes, const struct stat& info) {
    const auto [time, date] = host::DosTimestampOf(info.st_mtim.tv_sec);
    const uint32_t size =
        S_ISDIR(info.st_mode) ? 0 : host::DosSizeOf(static_cast<uint64_t>(info.st_size));
    return {std::move(name), attributes, time, date, size};
}

}  // namespace

DosResult<std::vector<FoundEntry>> FileSystem::Search(std::string_view pattern,
                                                      uint8_t searchAttribute) {
    DosResult<Resolution> resolved =
        Resolve(*state_, pattern, Direction::Reading, Wildcards::Allowed);
    if (!resolved.ok()) {
        return resolved.failure();
    }
    Resolution& resolution = resolved.value();
    const host::ResolvedPath& path = resolution.path;
    const bool wildcards = HasWildcards(path.lastName);
    const DosError nothing = wildcards ? DosError::NoMoreFiles : DosError::FileNotFound;
    if (path.NamesRoot()) {
        return nothing;
    }
    std::optional<FcbName> fcbPattern;
    if (wildcards) {
        fcbPattern = ToFcbPattern(path.lastName);
        if (!fcbPattern) {
            return nothing;
        }
    }
    const auto wanted = [&](uint8_t attributes) {
        return (attributes & (kHidden | kSystem | kDirectory) & ~searchAttribute) == 0;
    };
    std::vector<FoundEntry> found;
    const bool inRoot = path.parent.hostNames.empty();
    const host::DriveState& drive = *state_->drives[resolution.target.drive];

    if (inRoot && (searchAttribute & kVolumeLabel) != 0 && drive.label) {
        const FcbName label = LabelName(*drive.label);
        const bool matches = fcbPattern ? MatchesFcbPattern(*fcbPattern, label)
                                        : ToFcbName(path.lastName, Wildcards::Refused) == label;
        if (matches) {
            FoundEntry entry = EntryOf(FromFcbName(label), kVolumeLabel, path.parent.info);
            entry.size = 0;
            found.push_back(std::move(entry));
        }
    }
    if (searchAttribute == kVolumeLabel) {
        return found.empty() ? DosResult<std::vector<FoundEntry>>(nothing) : std::move(found);
    }

    if (!inRoot && fcbPattern && (searchAttribute & kDirectory) != 0) {
        FcbName dot;
        dot.fill(' ');
        dot[0] = '.';
        if (MatchesFcbPattern(*fcbPattern, dot)) {
            found.push_back(EntryOf(".", kDirectory, path.parent.info));
        }
        dot[1] = '.';
        if (MatchesFcbPattern(*fcbPattern, dot)) {
            const size_t up = path.parent.relative.rfind('/');
            const std::string grandparent =
                up == std::string::npos ? "." : path.parent.relative.substr(0, up);
            const host::SysResult<struct stat> info =
                host::StatAt(path.root.get(), grandparent, host::Follow::Links);
            found.push_back(EntryOf("..", kDirectory, info.ok() ? info.value() : path.parent.info));
        }
    }

    const int64_t now = host::RealTimeNanoseconds();
    host::CachedDirectory& directory = *path.parent.cache;
    const bool withoutLinks = (searchAttribute & kSearchWithoutLinks) != 0;
    const auto consider = [&](const host::AliasEntry& entry) {
        if (withoutLinks) {
            const host::SysResult<struct stat> own =
                host::StatAt(path.parent.fd.get(), entry.hostName, host::Follow::NotLinks);
            if (!own.ok() || S_ISLNK(own.value().st_mode)) {
                return;
            }
        }
        const host::SysResult<struct stat> info =
            host::StatEntry(path.root.get(), path.parent, entry);
        if (!info.ok() || (!S_ISREG(info.value().st_mode) && !S_ISDIR(info.value().st_mode))) {
            return;
        }
        const std::optional<uint8_t> stored = state_->cache.StoredAttributeOf(
            directory, entry.hostName, info.value(),
            HostPathOfEntry(*state_, resolution, entry.hostName), now);
        const uint8_t attributes = host::DosAttributesOf(info.value(), entry.dotName, stored);
        if (wanted(attributes)) {
            found.push_back(EntryOf(FromFcbName(entry.dosName), attributes, info.value()));
        }
    };
    if (fcbPattern) {
        for (const host::AliasEntry& entry : directory.table.Entries()) {
            if (MatchesFcbPattern(*fcbPattern, entry.dosName)) {
                consider(entry);
            }
        }
    } else if (path.Found()) {
        consider(path.Entry());
    }
    if (found.empty()) {
        return nothing;
    }
    return found;
}

}  // namespace kestrelon
