// The DOS view of the host file system: drives, current directories, and the file and
// directory operations of the DOS kernel.
#include "platform/dos/file_system.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/dos/dos_names.h"
#include "platform/dos/host_attributes.h"
#include "platform/dos/host_file_system_state.h"

namespace kestrelon {

using namespace host;

namespace {

constexpr uint8_t kFewestDrives = 5;          // DOS reports at least A: to E:
constexpr uint8_t kFirstSubstituteDrive = 3;  // D:
constexpr uint64_t kBytesPerSector = 512;

}  // namespace

FileSystem::FileSystem(DriveConfig config) : state_(std::make_unique<State>()) {
    state_->umask = host::ProcessUmask();
    for (const auto& [letter, root] : config.roots) {
        if (letter < 'A' || letter > 'Z') {
            continue;
        }
        host::DriveState drive;
        drive.root = root;
        if (const auto label = config.labels.find(letter); label != config.labels.end()) {
            drive.label = label->second;
        }
        state_->drives[static_cast<size_t>(letter - 'A')] = std::move(drive);
    }
    const auto firstValid = [&]() -> uint8_t {
        if (state_->drives[2]) {
            return 2;
        }
        for (uint8_t drive = 0; drive < kDriveCount; ++drive) {
            if (state_->drives[drive]) {
                return drive;
            }
        }
        return 2;
    };
    state_->current = firstValid();
    if (config.workingDirectory.empty()) {
        return;
    }
    if (const std::optional<std::string> dosPath = DosPathOf(config.workingDirectory)) {
        const auto drive = static_cast<uint8_t>((*dosPath)[0] - 'A');
        state_->current = drive;
        if (ChangeDirectory(*dosPath).ok()) {
            return;
        }
    }
    // Beyond DOS's reach (too deep, or outside every drive): a drive of its own, as SUBST makes.
    for (uint8_t drive = kFirstSubstituteDrive; drive < kDriveCount; ++drive) {
        if (!state_->drives[drive]) {
            host::DriveState own;
            own.root = config.workingDirectory;
            state_->drives[drive] = std::move(own);
            state_->current = drive;
            return;
        }
    }
}

FileSystem::FileSystem(FileSystem&&) noexcept = default;
FileSystem& FileSystem::operator=(FileSystem&& other) noexcept {
    if (this != &other) {
        if (state_) {
            host::RemoveTemporaries(*state_);
        }
        state_ = std::move(other.state_);
    }
    return *this;
}
FileSystem::~FileSystem() {
    if (state_) {
        host::RemoveTemporaries(*state_);
    }
}

uint8_t FileSystem::CurrentDrive() const {
    return state_->current;
}

void FileSystem::SelectDrive(uint8_t drive) {
    if (IsValidDrive(drive)) {
        state_->current = drive;
    }
}

uint8_t FileSystem::LastDrive() const {
    uint8_t last = kFewestDrives;
    for (uint8_t drive = 0; drive < kDriveCount; ++drive) {
        if (state_->drives[drive]) {
            last = std::max(last, static_cast<uint8_t>(drive + 1));
        }
    }
    return last;
}

bool FileSystem::IsValidDrive(uint8_t drive) const {
    return drive < kDriveCount && state_->drives[drive].has_value();
}

DosResult<std::string> FileSystem::CurrentDirectory(uint8_t drive) const {
    const uint8_t number = drive == 0 ? state_->current : static_cast<uint8_t>(drive - 1);
    if (!IsValidDrive(number)) {
        return DosError::InvalidDrive;
    }
    host::DriveState& state = *state_->drives[number];
    // The text is read again, since aliases follow the directories' contents; when the disk
    // cannot tell (the drive is not ready, the directory has gone) the last text stands.
    const host::Walk walk = WalkOn(*state_, number, Direction::Reading);
    if (const DosResult<host::DriveRoot> root = host::OpenDriveRoot(walk); root.ok()) {
        std::vector<PathStep> steps;
        for (const std::string& name : state.current) {
            steps.push_back({name, true});
        }
        const DosResult<host::OpenDirectory> directory =
            host::OpenDirectories(walk, root.value(), steps);
        if (directory.ok()) {
            state.currentText = directory.value().dosText;
            state.currentKey =
                DirectoryKey{directory.value().info.st_dev, directory.value().info.st_ino};
        }
    }
    return state.currentText;
}

DosResult<void> FileSystem::ChangeDirectory(std::string_view path) {
    if (path.empty()) {
        return DosError::PathNotFound;
    }
    TrimCache(*state_);
    const Target target = TRY(LexicalTarget(*state_, path, Wildcards::Refused));
    const host::Walk walk = WalkOn(*state_, target.drive, Direction::Reading);
    const host::DriveRoot root = TRY(host::OpenDriveRoot(walk));
    host::OpenDirectory directory = TRY(host::OpenDirectories(walk, root, target.steps));
    host::DriveState& drive = *state_->drives[target.drive];
    drive.current = std::move(directory.hostNames);
    drive.currentText = std::move(directory.dosText);
    drive.currentKey = DirectoryKey{directory.info.st_dev, directory.info.st_ino};
    return {};
}

DosResult<void> FileSystem::MakeDirectory(std::string_view path) {
    const Resolution resolution = TRY(Resolve(*state_, path, Direction::Writing));
    if (resolution.path.NamesRoot() || resolution.path.lookup.kind != host::LookupKind::Missing) {
        return DosError::AccessDenied;
    }
    const std::string name = TRY(host::NewHostName(resolution.path.lastName));
    const host::SysStatus made = host::MakeDirectoryAt(resolution.path.parent.fd.get(), name, 0777);
    if (!made.ok()) {
        return host::FailureFromErrno(made.error(),
                                      LastNameContext(resolution, Direction::Writing));
    }
    // A directory that DOS could not enter (its text past 63 characters) is not left behind.
    const host::Walk walk = WalkOn(*state_, resolution.target.drive, Direction::Writing);
    std::vector<PathStep> full;
    for (const std::string& parent : resolution.path.parent.hostNames) {
        full.push_back({parent, true});
    }
    full.push_back({name, true});
    // From the root the path was resolved from, as it stands after the new directory.
    const host::SysResult<struct stat> rootNow = host::StatFd(resolution.path.root.get());
    if (!rootNow.ok()) {
        return host::FailureFromErrno(
            rootNow.error(), {resolution.target.drive, PathPart::Directory, Direction::Writing});
    }
    const DosResult<host::OpenDirectory> entered =
        host::OpenDirectories(walk, {resolution.path.root, rootNow.value()}, full);
    if (!entered.ok() && entered.error() == DosError::PathNotFound) {
        (void)host::RemoveDirectoryAt(resolution.path.parent.fd.get(), name);
        return DosError::PathNotFound;
    }
    return {};
}

DosResult<void> FileSystem::RemoveDirectory(std::string_view path) {
    const Resolution resolution = TRY(Resolve(*state_, path, Direction::Writing));
    if (resolution.path.NamesRoot()) {
        return DosError::AccessDenied;
    }
    if (!resolution.path.Found()) {
        return DosError::PathNotFound;
    }
    const DosResult<struct stat> info = VisibleStat(resolution, Direction::Writing);
    if (!info.ok() || !S_ISDIR(info.value().st_mode)) {
        return DosError::PathNotFound;
    }
    const host::AliasEntry& entry = resolution.path.Entry();
    std::vector<std::string> names = resolution.path.parent.hostNames;
    names.push_back(entry.hostName);
    const host::DriveState& drive = *state_->drives[resolution.target.drive];
    if (names == drive.current) {
        return DosError::RemoveCurrentDirectory;
    }
    if ((info.value().st_mode & S_IWUSR) == 0) {
        return DosError::AccessDenied;  // read-only
    }
    const host::SysStatus removed =
        host::RemoveDirectoryAt(resolution.path.parent.fd.get(), entry.hostName);
    if (!removed.ok()) {
        if (removed.error() == ENOTDIR) {
            return DosError::PathNotFound;  // a link to a directory
        }
        return host::FailureFromErrno(removed.error(),
                                      LastNameContext(resolution, Direction::Writing));
    }
    return {};
}

DosResult<DiskSpace> FileSystem::FreeSpace(uint8_t drive) {
    const uint8_t number = drive == 0 ? state_->current : static_cast<uint8_t>(drive - 1);
    if (!IsValidDrive(number)) {
        return DosError::InvalidDrive;
    }
    const host::DriveRoot root =
        TRY(host::OpenDriveRoot(WalkOn(*state_, number, Direction::Reading)));
    const host::SysResult<struct statvfs> info = host::StatFileSystem(root.fd.get());
    if (!info.ok()) {
        return host::FailureFromErrno(info.error(),
                                      {number, PathPart::Directory, Direction::Reading});
    }
    const uint64_t fragment =
        info.value().f_frsize != 0 ? info.value().f_frsize : info.value().f_bsize;
    DiskSpace space;
    space.bytesPerSector = kBytesPerSector;
    if (fragment >= kBytesPerSector && fragment % kBytesPerSector == 0) {
        // A cluster is one host block: the counts are the host's own.
        space.sectorsPerCluster = fragment / kBytesPerSector;
        space.totalClusters = info.value().f_blocks;
        space.freeClusters = info.value().f_bavail;
    } else {
        space.sectorsPerCluster = 1;
        space.totalClusters = info.value().f_blocks * fragment / kBytesPerSector;
        space.freeClusters = info.value().f_bavail * fragment / kBytesPerSector;
    }
    return space;
}

DosResult<std::string> FileSystem::HostPathOf(std::string_view dosPath) const {
    const Resolution resolution = TRY(Resolve(*state_, dosPath, Direction::Reading));
    const std::string& root = state_->drives[resolution.target.drive]->root;
    if (resolution.path.NamesRoot()) {
        return host::HostPathOf(root, resolution.path.parent.relative);
    }
    if (!resolution.path.Found()) {
        return DosError::FileNotFound;
    }
    TRY(VisibleStat(resolution, Direction::Reading));
    return host::HostPathOf(root, resolution.path.RelativeOf(resolution.path.Entry().hostName));
}

DosResult<HostNamePath> FileSystem::HostNamesOf(std::string_view dosPath) const {
    const Resolution resolution = TRY(Resolve(*state_, dosPath, Direction::Reading));
    HostNamePath names{resolution.target.drive, resolution.path.parent.hostNames};
    if (resolution.path.NamesRoot()) {
        return names;
    }
    if (!resolution.path.Found()) {
        return DosError::FileNotFound;
    }
    TRY(VisibleStat(resolution, Direction::Reading));
    names.hostNames.push_back(resolution.path.Entry().hostName);
    return names;
}

std::optional<std::string> FileSystem::DosPathOf(std::string_view hostPath) const {
    const std::optional<std::string> real = host::RealPath(std::string(hostPath));
    if (!real) {
        return std::nullopt;
    }
    // The most specific drive first: the one whose directory is the longest prefix.
    std::vector<std::pair<size_t, uint8_t>> candidates;
    std::vector<std::string> realRoots(kDriveCount);
    for (uint8_t drive = 0; drive < kDriveCount; ++drive) {
        if (!state_->drives[drive]) {
            continue;
        }
        const std::optional<std::string> root = host::RealPath(state_->drives[drive]->root);
        if (!root) {
            continue;
        }
        const bool beneath =
            *root == "/" || *real == *root ||
            (real->size() > root->size() && real->compare(0, root->size(), *root) == 0 &&
             (*real)[root->size()] == '/');
        if (beneath) {
            realRoots[drive] = *root;
            candidates.emplace_back(root->size(), drive);
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [length, drive] : candidates) {
        std::vector<PathStep> steps;
        std::string_view rest = std::string_view(*real).substr(length);
        while (!rest.empty()) {
            const size_t start = rest.find_first_not_of('/');
            if (start == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(start);
            const size_t end = rest.find('/');
            steps.push_back({std::string(rest.substr(0, end)), true});
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
        }
        const host::Walk walk = WalkOn(*state_, drive, Direction::Reading);
        const DosResult<host::DriveRoot> root = host::OpenDriveRoot(walk);
        if (!root.ok()) {
            continue;
        }
        const DosResult<host::OpenDirectory> directory =
            host::OpenDirectories(walk, root.value(), steps);
        if (directory.ok()) {
            return std::string(1, static_cast<char>('A' + drive)) + ":\\" +
                   directory.value().dosText;
        }
    }
    return std::nullopt;
}

}  // namespace kestrelon
