// Resolving DOS paths for the operations of the file back end.
#include "platform/dos/host_file_system_state.h"

#include <cerrno>

#include "platform/dos/host_attributes.h"

namespace kestrelon::host {

DosResult<Target> LexicalTarget(const State& state, std::string_view path, Wildcards lastName) {
    const DosPathText split = TRY(SplitDosPath(path));
    const uint8_t drive = split.drive.value_or(state.current);
    if (drive >= kDriveCount || !state.drives[drive]) {
        return DosError::InvalidDrive;
    }
    std::vector<PathStep> base;
    if (!split.absolute) {
        base.reserve(state.drives[drive]->current.size() + split.components.size());
        for (const std::string& name : state.drives[drive]->current) {
            base.push_back({name, true});
        }
    }
    std::vector<PathStep> steps = TRY(ResolveSteps(std::move(base), split.components, lastName));
    return Target{drive, std::move(steps)};
}

Walk WalkOn(State& state, uint8_t drive, Direction direction) {
    return {*state.drives[drive], drive, state.cache, RealTimeNanoseconds(), direction};
}

void TrimCache(State& state) {
    if (!state.cache.NeedsTrim()) {
        return;
    }
    std::vector<DirectoryKey> pinned;
    for (const std::optional<DriveState>& drive : state.drives) {
        if (drive && drive->currentKey) {
            pinned.push_back(*drive->currentKey);
        }
    }
    state.cache.Trim(pinned);
}

DosResult<Resolution> Resolve(State& state, std::string_view path, Direction direction,
                              Wildcards lastName) {
    TrimCache(state);
    Target target = TRY(LexicalTarget(state, path, lastName));
    ResolvedPath resolved = TRY(ResolvePath(WalkOn(state, target.drive, direction), target.steps));
    return Resolution{std::move(target), std::move(resolved)};
}

CallContext LastNameContext(const Resolution& resolution, Direction direction) {
    return {resolution.target.drive, PathPart::LastName, direction};
}

DosResult<struct stat> VisibleStat(const Resolution& resolution, Direction direction) {
    const ResolvedPath& path = resolution.path;
    const SysResult<struct stat> info = StatEntry(path.root.get(), path.parent, path.Entry());
    if (!info.ok()) {
        if (info.error() == EXDEV || info.error() == ELOOP) {
            return DosError::AccessDenied;  // a link out of the drive
        }
        return FailureFromErrno(info.error(), LastNameContext(resolution, direction));
    }
    if (!S_ISREG(info.value().st_mode) && !S_ISDIR(info.value().st_mode)) {
        return DosError::FileNotFound;
    }
    return info.value();
}

DosResult<ExistingEntry> ResolveExisting(State& state, std::string_view path, Direction direction,
                                         DosError rootError, DosError missingError) {
    Resolution resolution = TRY(Resolve(state, path, direction));
    if (resolution.path.NamesRoot()) {
        return rootError;
    }
    if (!resolution.path.Found()) {
        return missingError;
    }
    const struct stat info = TRY(VisibleStat(resolution, direction));
    return ExistingEntry{std::move(resolution), info};
}

std::string HostPathOfEntry(const State& state, const Resolution& resolution,
                            const std::string& hostName) {
    return HostPathOf(state.drives[resolution.target.drive]->root,
                      resolution.path.RelativeOf(hostName));
}

uint8_t AttributesOfEntry(State& state, const Resolution& resolution, const struct stat& info) {
    const AliasEntry& entry = resolution.path.Entry();
    const std::optional<uint8_t> stored = state.cache.StoredAttributeOf(
        resolution.path.parent.cache, info,
        {HostPathOfEntry(state, resolution, entry.hostName), Follow::Links}, RealTimeNanoseconds());
    return DosAttributesOf(info, entry.dotName, stored);
}

}  // namespace kestrelon::host
