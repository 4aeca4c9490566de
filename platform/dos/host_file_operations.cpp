// Operations on files and their names: open, create, delete, rename, attributes.
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/dos/dos_names.h"
#include "platform/dos/host_attributes.h"
#include "platform/dos/host_entry_handle.h"
#include "platform/dos/host_file_system_state.h"
#include "platform/dos/host_trash.h"

namespace kestrelon {

using namespace host;

namespace {

bool SameNames(const std::vector<std::string>& a, const std::vector<std::string>& b, size_t count) {
    return a.size() >= count && b.size() >= count &&
           std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(count), b.begin());
}

int OpenFlags(OpenAccess access) {
    switch (access) {
        case OpenAccess::Read:
            return O_RDONLY;
        case OpenAccess::Write:
            return O_WRONLY;
        case OpenAccess::ReadWrite:
            break;
    }
    return O_RDWR;
}

// Opens a regular file: O_NONBLOCK so that a FIFO swapped in since the check cannot block, and
// the type and, for writing, DOS's read-only bit checked again on the open descriptor.
DosResult<host::UniqueFd> OpenRegular(const Resolution& resolution, const std::string& relative,
                                      int flags, Direction direction) {
    host::SysResult<host::UniqueFd> fd = host::OpenBeneath(resolution.path.root.get(), relative,
                                                           flags | O_NONBLOCK | O_NOCTTY, 0666);
    if (!fd.ok()) {
        if (fd.error() == EEXIST) {
            return DosError::AccessDenied;
        }
        return host::FailureFromErrno(fd.error(), LastNameContext(resolution, direction));
    }
    const host::SysResult<struct stat> info = host::StatFd(fd.value().get());
    if (!info.ok() || !S_ISREG(info.value().st_mode)) {
        return DosError::AccessDenied;
    }
    if ((flags & O_ACCMODE) != O_RDONLY && (info.value().st_mode & S_IWUSR) == 0) {
        return DosError::AccessDenied;  // read-only, checked on the file that was opened
    }
    if (!host::ClearNonBlocking(fd.value().get()).ok()) {
        return DosError::AccessDenied;
    }
    return std::move(fd.value());
}

}  // namespace

namespace host {

void SetNewFileAttributes(const State& state, int fd, uint8_t attributes) {
    // As far as the file system keeps them; DOS sets the archive bit of every file it creates.
    const auto stored = static_cast<uint8_t>((attributes | kArchive) & kStoredAttributeMask);
    if (stored != kArchive) {
        (void)SetExtendedAttributeFd(fd, kDosAttributeName, FormatDosAttribute(stored));
    }
    if ((attributes & kReadOnly) != 0) {
        const SysResult<struct stat> info = StatFd(fd);
        if (info.ok()) {
            (void)ChangeModeFd(fd, ModeWithReadOnly(info.value().st_mode, true, state.umask));
        }
    }
}

}  // namespace host

DosResult<HostFile> FileSystem::Open(std::string_view path, OpenAccess access) {
    const Direction direction =
        access == OpenAccess::Read ? Direction::Reading : Direction::Writing;
    const ExistingEntry existing = TRY(
        ResolveExisting(*state_, path, direction, DosError::AccessDenied, DosError::FileNotFound));
    const Resolution& resolution = existing.resolution;
    const struct stat& info = existing.info;
    if (S_ISDIR(info.st_mode)) {
        return DosError::AccessDenied;
    }
    if (access != OpenAccess::Read && (info.st_mode & S_IWUSR) == 0) {
        return DosError::AccessDenied;  // read-only
    }
    host::UniqueFd fd =
        TRY(OpenRegular(resolution, resolution.path.RelativeOf(resolution.path.Entry().hostName),
                        OpenFlags(access), direction));
    return HostFile(fd.release(), resolution.target.drive);
}

DosResult<HostFile> FileSystem::Create(std::string_view path, uint8_t attributes) {
    return CreateFile(path, attributes, IfExists::Truncate);
}

DosResult<HostFile> FileSystem::CreateNew(std::string_view path, uint8_t attributes) {
    return CreateFile(path, attributes, IfExists::Refuse);
}

DosResult<HostFile> FileSystem::CreateFile(std::string_view path, uint8_t attributes,
                                           IfExists ifExists) {
    if ((attributes & (kVolumeLabel | kDirectory)) != 0) {
        return DosError::AccessDenied;
    }
    Resolution resolution = TRY(Resolve(*state_, path, Direction::Writing));
    host::ResolvedPath& target = resolution.path;
    if (target.NamesRoot() || target.lookup.kind == host::LookupKind::Ambiguous) {
        return DosError::AccessDenied;
    }
    std::string hostName;
    int flags = O_RDWR;
    const bool exists = target.Found();
    if (exists) {
        if (ifExists == IfExists::Refuse) {
            return DosError::FileExists;
        }
        // An existing name, in whatever case: that file, truncated, unless DOS protects it. The
        // check is made on the open file, and only then is it cut.
        hostName = target.Entry().hostName;
    } else {
        hostName = TRY(host::NewHostName(target.lastName));
        flags |= O_CREAT | O_EXCL;
    }
    host::UniqueFd fd =
        TRY(OpenRegular(resolution, target.RelativeOf(hostName), flags, Direction::Writing));
    HostFile file(fd.release(), resolution.target.drive);
    if (exists) {
        const host::SysStatus cut = host::TruncateFd(file.fd_, 0);
        if (!cut.ok()) {
            return host::FailureFromErrno(cut.error(),
                                          LastNameContext(resolution, Direction::Writing));
        }
    }
    host::SetNewFileAttributes(*state_, file.fd_, attributes);
    return file;
}

DosResult<void> FileSystem::Delete(std::string_view path) {
    if (host::TemporaryFile* temporary = host::FindUnnamed(*state_, path)) {
        host::DropTemporary(*state_, *temporary);
        return {};
    }
    const ExistingEntry existing = TRY(ResolveExisting(
        *state_, path, Direction::Writing, DosError::AccessDenied, DosError::FileNotFound));
    const Resolution& resolution = existing.resolution;
    const struct stat& info = existing.info;
    if (S_ISDIR(info.st_mode) || (info.st_mode & S_IWUSR) == 0) {
        return DosError::AccessDenied;  // a directory, or read-only
    }
    const int directory = resolution.path.parent.fd.get();
    const std::string& hostName = resolution.path.Entry().hostName;
    const CallContext context = LastNameContext(resolution, Direction::Writing);
    if (state_->trash && !host::IsNamedTemporary(*state_, resolution.path.parent.info, hostName)) {
        return host::MoveToTrash(*state_->trash, directory, hostName, context);
    }
    const host::SysStatus removed = host::UnlinkAt(directory, hostName);
    if (!removed.ok()) {
        return host::FailureFromErrno(removed.error(), context);
    }
    host::ForgetTemporaryName(*state_, resolution.path.parent.info, hostName);
    return {};
}

void FileSystem::SetTrash(std::optional<TrashConfig> trash) {
    state_->trash = std::move(trash);
}

DosResult<void> FileSystem::Rename(std::string_view from, std::string_view to) {
    if (host::TemporaryFile* temporary = host::FindUnnamed(*state_, from)) {
        return host::NameUnnamed(*state_, *temporary, to);
    }
    const host::DosPathText fromText = TRY(host::SplitDosPath(from));
    const host::DosPathText toText = TRY(host::SplitDosPath(to));
    const uint8_t fromDrive = fromText.drive.value_or(state_->current);
    const uint8_t toDrive = toText.drive.value_or(state_->current);
    if (!IsValidDrive(fromDrive) || !IsValidDrive(toDrive)) {
        return DosError::InvalidDrive;
    }
    if (fromDrive != toDrive) {
        return DosError::NotSameDevice;
    }
    const Resolution source = TRY(Resolve(*state_, from, Direction::Writing));
    if (source.path.NamesRoot()) {
        return DosError::PathNotFound;
    }
    if (!source.path.Found()) {
        return DosError::FileNotFound;
    }
    TRY(VisibleStat(source, Direction::Writing));
    const std::string fromName = source.path.Entry().hostName;
    std::vector<std::string> moved = source.path.parent.hostNames;
    moved.push_back(fromName);
    if (SameNames(state_->drives[fromDrive]->current, moved, moved.size())) {
        return DosError::AccessDenied;  // the current directory, or one above it
    }
    const Resolution target = TRY(Resolve(*state_, to, Direction::Writing));
    const host::ResolvedPath& destination = target.path;
    if (destination.NamesRoot() || destination.lookup.kind == host::LookupKind::Ambiguous) {
        return DosError::AccessDenied;
    }
    if (destination.Found()) {
        // An existing name is never replaced; the source under its own name again (in any case,
        // or by its alias) is left as it is.
        const bool sameDirectory =
            destination.parent.info.st_dev == source.path.parent.info.st_dev &&
            destination.parent.info.st_ino == source.path.parent.info.st_ino;
        if (!sameDirectory || destination.Entry().hostName != fromName) {
            return DosError::AccessDenied;
        }
        return {};
    }
    const std::string toName = TRY(host::NewHostName(destination.lastName));
    const host::SysStatus renamed = host::RenameNoReplace(source.path.parent.fd.get(), fromName,
                                                          destination.parent.fd.get(), toName);
    if (!renamed.ok()) {
        return host::FailureFromErrno(renamed.error(), LastNameContext(source, Direction::Writing));
    }
    host::ForgetTemporaryName(*state_, source.path.parent.info, fromName);
    return {};
}

DosResult<uint8_t> FileSystem::GetAttributes(std::string_view path) {
    const ExistingEntry existing = TRY(ResolveExisting(
        *state_, path, Direction::Reading, DosError::FileNotFound, DosError::FileNotFound));
    return AttributesOfEntry(*state_, existing.resolution, existing.info);
}

DosResult<void> FileSystem::SetAttributes(std::string_view path, uint8_t attributes) {
    attributes &= 0x3F;
    if ((attributes & kVolumeLabel) != 0) {
        return DosError::AccessDenied;
    }
    const ExistingEntry existing = TRY(ResolveExisting(
        *state_, path, Direction::Writing, DosError::FileNotFound, DosError::FileNotFound));
    const Resolution& resolution = existing.resolution;
    const host::AliasEntry& entry = resolution.path.Entry();
    if (entry.dotName && (attributes & kHidden) == 0) {
        return DosError::AccessDenied;  // a dot name is hidden by its name
    }
    // From here on only the open entry is read and changed.
    const host::EntryHandle handle = TRY(host::EntryHandle::Open(resolution, Direction::Writing));
    const struct stat& info = handle.Info();
    if (((attributes & kDirectory) != 0) != S_ISDIR(info.st_mode)) {
        return DosError::AccessDenied;  // the type is not an attribute to set
    }
    host::DirectoryCache::Forget(*resolution.path.parent.cache, info);
    const host::SysResult<std::optional<std::string>> text = handle.StoredAttribute();
    const std::optional<uint8_t> storedNow =
        text.ok() && text.value() ? host::ParseDosAttribute(*text.value()) : std::nullopt;
    const uint8_t current = host::DosAttributesOf(info, entry.dotName, storedNow);
    const CallContext context = LastNameContext(resolution, Direction::Writing);
    const mode_t mode = info.st_mode;
    const bool readOnlyNow = (mode & S_IWUSR) == 0;
    const auto stored = static_cast<uint8_t>(attributes & host::kStoredAttributeMask);
    const bool storedChanges = stored != (current & host::kStoredAttributeMask);
    if (storedChanges) {
        // Writing an extended attribute needs write permission on the file: a read-only file
        // is opened up for the moment.
        if (readOnlyNow) {
            const host::SysStatus writable = handle.ChangeMode((mode & 07777) | S_IWUSR);
            if (!writable.ok()) {
                return host::FailureFromErrno(writable.error(), context);
            }
        }
        const host::SysStatus written = handle.SetStoredAttribute(host::FormatDosAttribute(stored));
        if (!written.ok()) {
            if (readOnlyNow) {
                (void)handle.ChangeMode(mode & 07777);
            }
            if (written.error() == EROFS) {
                return host::FailureFromErrno(written.error(), context);
            }
            return DosError::AccessDenied;  // the file system keeps no such attributes
        }
    }
    const bool readOnly = (attributes & kReadOnly) != 0;
    if (readOnly != readOnlyNow || storedChanges) {
        const host::SysStatus changed =
            handle.ChangeMode(host::ModeWithReadOnly(mode, readOnly, state_->umask));
        if (!changed.ok()) {
            return host::FailureFromErrno(changed.error(), context);
        }
    }
    return {};
}

}  // namespace kestrelon
