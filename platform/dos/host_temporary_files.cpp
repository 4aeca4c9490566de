// DOS 5Ah on the host. Where the file system allows, a temporary file is made with no name at
// all (O_TMPFILE) in its directory: the host shows it only once it is renamed to its final name
// (linkat, which never replaces) or put in the place of another file, and a process that ends
// before then, however it ends, leaves nothing. Elsewhere it is a host file under its DOS name,
// held for the clean-up on a signal.
#include "platform/dos/host_temporary_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/dos/dos_names.h"
#include "platform/dos/host_file_system_state.h"

namespace kestrelon {

using namespace host;

namespace {

constexpr unsigned kMostTemporaryNames = 9999;
constexpr mode_t kNewFileMode = 0666;  // less the umask, as for every new file

std::string TemporaryName(unsigned number) {
    char name[16];
    std::snprintf(name, sizeof name, "~DOS%04u.TMP", number);
    return name;
}

bool InDirectory(const TemporaryFile& file, const struct stat& directory) {
    return file.directoryDevice == directory.st_dev && file.directoryInode == directory.st_ino;
}

bool SameDosName(std::string_view typed, const std::string& dosName) {
    const std::optional<FcbName> name = ToFcbName(typed, Wildcards::Refused);
    return name && name == ToFcbName(dosName, Wildcards::Refused);
}

bool IsUnnamed(const TemporaryFile& file) {
    return file.unnamed.get() >= 0;
}

// The file system has no unnamed files (EOPNOTSUPP), or the kernel has no O_TMPFILE.
bool NoUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

bool Taken(const State& state, const Resolution& resolution, const std::string& name) {
    return resolution.path.Found() ||
           std::any_of(
               state.temporaries.begin(), state.temporaries.end(), [&](const TemporaryFile& file) {
                   return InDirectory(file, resolution.path.parent.info) && file.dosName == name;
               });
}

// A file with no name in the directory, where the file system has them: `made` keeps one
// descriptor (the file's name is given when it closes), the answer is the caller's own. No
// descriptor when the file system has no unnamed files.
DosResult<UniqueFd> OpenUnnamed(const OpenDirectory& parent, const CallContext& context,
                                TemporaryFile& made) {
    SysResult<UniqueFd> unnamed = OpenUnnamedFile(parent.fd.get(), kNewFileMode);
    if (!unnamed.ok()) {
        if (!NoUnnamedFiles(unnamed.error())) {
            return FailureFromErrno(unnamed.error(), context);
        }
        return UniqueFd{};
    }
    SysResult<UniqueFd> own = DuplicateFd(unnamed.value().get());
    if (!own.ok()) {
        return FailureFromErrno(own.error(), context);
    }
    made.unnamed = std::move(unnamed.value());
    return std::move(own.value());
}

// A new file under its DOS name, held in `made` for the clean-up; none when someone else made
// the name meanwhile.
DosResult<std::optional<UniqueFd>> CreateNamed(const Resolution& resolution,
                                               const std::string& name,
                                               const CallContext& context, TemporaryFile& made) {
    const OpenDirectory& parent = resolution.path.parent;
    SysResult<UniqueFd> created =
        OpenBeneath(resolution.path.root.get(), resolution.path.RelativeOf(name),
                    O_RDWR | O_CREAT | O_EXCL | O_NOCTTY, kNewFileMode);
    if (!created.ok()) {
        if (created.error() == EEXIST) {
            return std::optional<UniqueFd>{};
        }
        return FailureFromErrno(created.error(), context);
    }
    const SysResult<struct stat> info = StatFd(created.value().get());
    if (info.ok()) {
        made.named = HeldTemporaryName::Hold(parent.fd.get(), name, info.value());
    }
    if (!made.named) {
        (void)UnlinkAt(parent.fd.get(), name);  // a file the clean-up could not reach
        return DosError::TooManyOpenFiles;
    }
    return std::optional<UniqueFd>{std::move(created.value())};
}

}  // namespace

DosResult<NewTemporaryFile> FileSystem::CreateTemporary(std::string_view directory,
                                                        uint8_t attributes) {
    if ((attributes & (kVolumeLabel | kDirectory)) != 0) {
        return DosError::AccessDenied;
    }
    std::string prefix(directory);
    if (!prefix.empty() && !prefix.ends_with('\\') && !prefix.ends_with(':')) {
        prefix += '\\';
    }
    for (unsigned number = 1; number <= kMostTemporaryNames; ++number) {
        const std::string name = TemporaryName(number);
        std::string path = prefix + name;
        const Resolution resolution = TRY(Resolve(*state_, path, Direction::Writing));
        if (Taken(*state_, resolution, name)) {
            continue;
        }
        const OpenDirectory& parent = resolution.path.parent;
        const CallContext context = LastNameContext(resolution, Direction::Writing);
        TemporaryFile made;
        made.drive = resolution.target.drive;
        made.directoryDevice = parent.info.st_dev;
        made.directoryInode = parent.info.st_ino;
        made.dosName = name;
        UniqueFd fd;
        if (state_->temporaryFiles == TemporaryFiles::UnnamedWherePossible) {
            fd = TRY(OpenUnnamed(parent, context, made));
        }
        if (!IsUnnamed(made)) {
            std::optional<UniqueFd> created = TRY(CreateNamed(resolution, name, context, made));
            if (!created) {
                continue;  // made meanwhile by someone else
            }
            fd = std::move(*created);
        }
        SetNewFileAttributes(*state_, fd.get(), attributes);
        state_->temporaries.push_back(std::move(made));
        return NewTemporaryFile{HostFile(fd.release(), resolution.target.drive), std::move(path)};
    }
    return DosError::AccessDenied;  // every name is taken
}

void FileSystem::SetTemporaryFiles(TemporaryFiles how) {
    state_->temporaryFiles = how;
}

void RemoveTemporaryFilesLeft() {
    RemoveHeldTemporaryNames();
}

namespace host {

TemporaryFile* FindUnnamed(State& state, std::string_view path) {
    if (std::none_of(state.temporaries.begin(), state.temporaries.end(), IsUnnamed)) {
        return nullptr;
    }
    DosResult<Resolution> resolved = Resolve(state, path, Direction::Writing);
    if (!resolved.ok() || resolved.value().path.NamesRoot()) {
        return nullptr;
    }
    const ResolvedPath& named = resolved.value().path;
    for (TemporaryFile& file : state.temporaries) {
        if (IsUnnamed(file) && InDirectory(file, named.parent.info) &&
            SameDosName(named.lastName, file.dosName)) {
            return &file;
        }
    }
    return nullptr;
}

DosResult<void> NameUnnamed(State& state, TemporaryFile& file, std::string_view to) {
    const Resolution target = TRY(Resolve(state, to, Direction::Writing));
    const ResolvedPath& destination = target.path;
    if (target.target.drive != file.drive) {
        return DosError::NotSameDevice;
    }
    if (destination.NamesRoot() || destination.lookup.kind == LookupKind::Ambiguous ||
        destination.Found()) {
        return DosError::AccessDenied;  // an existing name is never replaced
    }
    const std::string name = TRY(NewHostName(destination.lastName));
    const SysStatus linked = LinkDescriptor(file.unnamed.get(), destination.parent.fd.get(), name);
    if (!linked.ok()) {
        // EEXIST: a file took the name meanwhile, and keeps it.
        return FailureFromErrno(linked.error(), LastNameContext(target, Direction::Writing));
    }
    DropTemporary(state, file);
    return {};
}

DosResult<void> ReplaceByUnnamed(State& state, TemporaryFile& file, std::string_view to) {
    const ExistingEntry target = TRY(ResolveExisting(
        state, to, Direction::Writing, DosError::AccessDenied, DosError::FileNotFound));
    const Resolution& resolution = target.resolution;
    const ResolvedPath& toPath = resolution.path;
    const struct stat& toInfo = target.info;
    if (resolution.target.drive != file.drive) {
        return DosError::NotSameDevice;
    }
    if (!S_ISREG(toInfo.st_mode) || (toInfo.st_mode & S_IWUSR) == 0 ||
        !InDirectory(file, toPath.parent.info)) {
        return DosError::AccessDenied;  // not a file of its directory, or read-only
    }
    const CallContext context = LastNameContext(resolution, Direction::Writing);
    const int directory = toPath.parent.fd.get();
    // The replacement keeps the host permissions of the file it replaces.
    const SysStatus moded = ChangeModeFd(file.unnamed.get(), toInfo.st_mode & 07777);
    if (!moded.ok()) {
        return FailureFromErrno(moded.error(), context);
    }
    const SysResult<struct stat> info = StatFd(file.unnamed.get());
    if (!info.ok()) {
        return FailureFromErrno(info.error(), context);
    }
    // rename(2) takes names, so the file is named beside the target for as long as the rename
    // takes, and held for the clean-up meanwhile.
    std::optional<HeldTemporaryName> held =
        HeldTemporaryName::Hold(directory, file.dosName, info.value());
    const SysStatus linked = LinkDescriptor(file.unnamed.get(), directory, file.dosName);
    if (!linked.ok()) {
        return FailureFromErrno(linked.error(), context);
    }
    const SysStatus renamed =
        RenameReplacing(directory, file.dosName, directory, toPath.Entry().hostName);
    if (!renamed.ok()) {
        if (held) {
            held->RemoveNow();
        } else {
            (void)UnlinkAt(directory, file.dosName);
        }
        return FailureFromErrno(renamed.error(), context);
    }
    DropTemporary(state, file);
    return {};
}

void DropTemporary(State& state, const TemporaryFile& file) {
    std::erase_if(state.temporaries, [&](const TemporaryFile& each) { return &each == &file; });
}

bool IsNamedTemporary(const State& state, const struct stat& directory,
                      const std::string& hostName) {
    return std::any_of(
        state.temporaries.begin(), state.temporaries.end(), [&](const TemporaryFile& file) {
            return file.named && InDirectory(file, directory) && file.dosName == hostName;
        });
}

void ForgetTemporaryName(State& state, const struct stat& directory, const std::string& hostName) {
    std::erase_if(state.temporaries, [&](const TemporaryFile& file) {
        return file.named && InDirectory(file, directory) && file.dosName == hostName;
    });
}

void RemoveTemporaries(State& state) {
    for (TemporaryFile& file : state.temporaries) {
        if (file.named) {
            file.named->RemoveNow();
        }
    }
    state.temporaries.clear();
}

}  // namespace host
}  // namespace kestrelon
