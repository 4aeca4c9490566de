// Entries held open beneath a drive for their changes.
#include "platform/dos/host_entry_handle.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/dos/host_attributes.h"

namespace kestrelon::host {

// The resolution must have found its entry, since Entry() is used without a check.
DosResult<EntryHandle> EntryHandle::Open(const Resolution& resolution, Direction direction) {
    const ResolvedPath& path = resolution.path;
    const std::string relative = path.RelativeOf(path.Entry().hostName);
    // O_NONBLOCK: a FIFO swapped in since the check cannot block the open.
    SysResult<UniqueFd> fd =
        OpenBeneath(path.root.get(), relative, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    bool pathOnly = false;
    // Opening with O_PATH needs no permission on the file itself, so an owner can still change the
    // mode of a file closed to reading. Other errors are not retried.
    if (!fd.ok() && fd.error() == EACCES) {
        fd = OpenBeneath(path.root.get(), relative, O_PATH);
        pathOnly = true;
    }
    if (!fd.ok()) {
        if (fd.error() == EXDEV || fd.error() == ELOOP) {
            return DosError::AccessDenied;  // a link out of the drive
        }
        return FailureFromErrno(fd.error(), LastNameContext(resolution, direction));
    }
    // Tested on the descriptor rather than the name, so the file checked is the very one changed
    // later. The same stat is kept for Info() and is not refreshed by later changes.
    const SysResult<struct stat> info = StatFd(fd.value().get());
    if (!info.ok() || (!S_ISREG(info.value().st_mode) && !S_ISDIR(info.value().st_mode))) {
        return DosError::AccessDenied;
    }
    EntryHandle handle;
    handle.fd_ = std::move(fd.value());
    handle.pathOnly_ = pathOnly;
    handle.info_ = info.value();
    return handle;
}

// The kernel refuses attribute calls on an O_PATH descriptor with EBADF, so such a handle goes
// through the descriptor's path. The two methods below branch for the same reason.
SysResult<std::optional<std::string>> EntryHandle::StoredAttribute() const {
    if (pathOnly_) {
        return GetExtendedAttribute(DescriptorPath(fd_.get()), kDosAttributeName);
    }
    return GetExtendedAttributeFd(fd_.get(), kDosAttributeName);
}

SysStatus EntryHandle::SetStoredAttribute(const std::string& value) const {
    if (pathOnly_) {
        return SetExtendedAttribute(DescriptorPath(fd_.get()), kDosAttributeName, value);
    }
    return SetExtendedAttributeFd(fd_.get(), kDosAttributeName, value);
}

SysStatus EntryHandle::ChangeMode(mode_t mode) const {
    if (pathOnly_) {
        // The qualification is needed: inside the class the plain name would find this method, not
        // the free function.
        return host::ChangeMode(DescriptorPath(fd_.get()), mode);
    }
    return ChangeModeFd(fd_.get(), mode);
}

}  // namespace kestrelon::host
