// Host errno values as DOS errors and device faults.
#include "platform/dos/host_error_map.h"

#include <cerrno>

namespace kestrelon::host {
namespace {

DosFailure Fault(CriticalCode code, DosError error, const CallContext& context) {
    return {error, DeviceFault{code, context.drive, context.direction == Direction::Writing}};
}

}  // namespace

DosFailure FailureFromErrno(int error, const CallContext& context) {
    const DosError missing =
        context.part == PathPart::Directory ? DosError::PathNotFound : DosError::FileNotFound;
    switch (error) {
        case ENOENT:
            return {missing, std::nullopt};
        case ENOTDIR:
        case ENAMETOOLONG:
            return {DosError::PathNotFound, std::nullopt};
        case EBADF:
            return {DosError::InvalidHandle, std::nullopt};
        case EMFILE:
        case ENFILE:
            return {DosError::TooManyOpenFiles, std::nullopt};
        case ENOMEM:
            return {DosError::InsufficientMemory, std::nullopt};
        case EROFS:
            // Reading never meets it; a write on a read-only medium is DOS's write protect.
            if (context.direction == Direction::Writing) {
                return Fault(CriticalCode::WriteProtect, DosError::AccessDenied, context);
            }
            return {DosError::AccessDenied, std::nullopt};
        case EIO:
            return Fault(context.direction == Direction::Writing ? CriticalCode::WriteFault
                                                                 : CriticalCode::ReadFault,
                         DosError::AccessDenied, context);
        case ENXIO:
        case ENODEV:
        case ESTALE:
        case ENOTCONN:
        case ETIMEDOUT:
        case ENOMEDIUM:
        case EREMOTEIO:
        case EHOSTDOWN:
            return Fault(CriticalCode::GeneralFailure, DosError::AccessDenied, context);
        default:
            // EACCES, EPERM, EEXIST, ENOTEMPTY, EXDEV (a link out of the drive), ELOOP, ENOSPC,
            // EINVAL (a directory moved into itself)...
            return {DosError::AccessDenied, std::nullopt};
    }
}

DosFailure NotReady(uint8_t drive, Direction direction) {
    return {DosError::AccessDenied,
            DeviceFault{CriticalCode::NotReady, drive, direction == Direction::Writing}};
}

}  // namespace kestrelon::host
