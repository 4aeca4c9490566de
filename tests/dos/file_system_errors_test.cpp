// Host errors as DOS errors and device faults: which errno is a plain DOS error and which a
// critical error, for which drive and direction.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/dos/host_error_map.h"

namespace kestrelon::host {
namespace {

// Runs a table of errno values through FailureFromErrno and checks both halves of the result, the
// DOS error and the optional device fault. Path part and direction stand beside each errno because
// one number can map in two ways: ENOENT is FileNotFound for the last name but PathNotFound for a
// directory, and EIO is a read or a write fault by direction. Rows that expect a fault still
// expect a DOS error as well, AccessDenied.
TEST(FileSystemErrors, HostErrorsMapToDosErrorsAndDeviceFaults) {
    struct Case {
        int error;
        PathPart part;
        Direction direction;
        DosError dosError;
        std::optional<CriticalCode> fault;
    };
    const Case cases[] = {
        {ENOENT, PathPart::LastName, Direction::Reading, DosError::FileNotFound, std::nullopt},
        {ENOENT, PathPart::Directory, Direction::Reading, DosError::PathNotFound, std::nullopt},
        {ENOTDIR, PathPart::LastName, Direction::Reading, DosError::PathNotFound, std::nullopt},
        {EACCES, PathPart::LastName, Direction::Writing, DosError::AccessDenied, std::nullopt},
        {EPERM, PathPart::LastName, Direction::Writing, DosError::AccessDenied, std::nullopt},
        {EEXIST, PathPart::LastName, Direction::Writing, DosError::AccessDenied, std::nullopt},
        {EMFILE, PathPart::LastName, Direction::Reading, DosError::TooManyOpenFiles, std::nullopt},
        {EROFS, PathPart::LastName, Direction::Writing, DosError::AccessDenied,
         CriticalCode::WriteProtect},
        {EIO, PathPart::LastName, Direction::Reading, DosError::AccessDenied,
         CriticalCode::ReadFault},
        {EIO, PathPart::LastName, Direction::Writing, DosError::AccessDenied,
         CriticalCode::WriteFault},
        {ENODEV, PathPart::Directory, Direction::Reading, DosError::AccessDenied,
         CriticalCode::GeneralFailure},
        {ESTALE, PathPart::LastName, Direction::Writing, DosError::AccessDenied,
         CriticalCode::GeneralFailure},
    };
    for (const Case& c : cases) {
        const DosFailure failure = FailureFromErrno(c.error, {3, c.part, c.direction});
        EXPECT_EQ(failure.error, c.dosError) << c.error;
        // Ends the test on a mismatch, because the comparison below dereferences both optionals
        // and needs a fault on each side.
        ASSERT_EQ(failure.fault.has_value(), c.fault.has_value()) << c.error;
        if (c.fault) {
            // Drive 3 goes in with the context and must come back in the fault, whose last field
            // is true for writing.
            EXPECT_EQ(*failure.fault, (DeviceFault{*c.fault, 3, c.direction == Direction::Writing}))
                << c.error;
        }
    }
}

}  // namespace
}  // namespace kestrelon::host
