// Replacing a file by another of the same directory in one step (the second step of rewriting
// a file safely, after DOS 3's 5Ah has made the new one beside it), so that a file being
// rewritten (a copy onto an existing name) is either the old one or the complete new one, never
// a partial one. DOS's own rename (56h) never replaces; 6Eh is the kernel's way to.
#include <sys/stat.h>

#include "platform/dos/host_attributes.h"
#include "platform/dos/host_entry_handle.h"
#include "platform/dos/host_file_system_state.h"

namespace kestrelon {

using namespace host;

namespace {

bool SameDirectory(const ResolvedPath& a, const ResolvedPath& b) {
    return a.parent.info.st_dev == b.parent.info.st_dev &&
           a.parent.info.st_ino == b.parent.info.st_ino;
}

}  // namespace

DosResult<void> FileSystem::Replace(std::string_view from, std::string_view to) {
    if (host::TemporaryFile* temporary = host::FindUnnamed(*state_, from)) {
        return host::ReplaceByUnnamed(*state_, *temporary, to);
    }
    const ExistingEntry source = TRY(ResolveExisting(
        *state_, from, Direction::Writing, DosError::AccessDenied, DosError::FileNotFound));
    const ExistingEntry target = TRY(ResolveExisting(
        *state_, to, Direction::Writing, DosError::AccessDenied, DosError::FileNotFound));
    const ResolvedPath& fromPath = source.resolution.path;
    const ResolvedPath& toPath = target.resolution.path;
    const struct stat& fromInfo = source.info;
    const struct stat& toInfo = target.info;
    if (source.resolution.target.drive != target.resolution.target.drive) {
        return DosError::NotSameDevice;
    }
    if (!S_ISREG(fromInfo.st_mode) || !S_ISREG(toInfo.st_mode) || (toInfo.st_mode & S_IWUSR) == 0 ||
        !SameDirectory(fromPath, toPath) ||
        (fromInfo.st_dev == toInfo.st_dev && fromInfo.st_ino == toInfo.st_ino)) {
        return DosError::AccessDenied;  // not two distinct files of one directory, or read-only
    }
    // The replacement keeps the host permissions of the file it replaces, as a rewrite in place
    // would: set on the file as opened beneath the drive, never on a name looked up again.
    const host::EntryHandle opened =
        TRY(host::EntryHandle::Open(source.resolution, Direction::Writing));
    if (opened.Info().st_ino != fromInfo.st_ino || opened.Info().st_dev != fromInfo.st_dev) {
        return DosError::AccessDenied;  // the name was changed meanwhile
    }
    const std::string fromName = fromPath.Entry().hostName;
    const host::SysStatus moded = opened.ChangeMode(toInfo.st_mode & 07777);
    if (!moded.ok()) {
        return host::FailureFromErrno(moded.error(),
                                      LastNameContext(source.resolution, Direction::Writing));
    }
    const host::SysStatus renamed = host::RenameReplacing(
        fromPath.parent.fd.get(), fromName, toPath.parent.fd.get(), toPath.Entry().hostName);
    if (!renamed.ok()) {
        return host::FailureFromErrno(renamed.error(),
                                      LastNameContext(source.resolution, Direction::Writing));
    }
    host::ForgetTemporaryName(*state_, fromPath.parent.info, fromName);
    return {};
}

}  // namespace kestrelon
