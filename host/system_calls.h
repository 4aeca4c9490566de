// The POSIX calls of the terminal host, each wrapped once: a value or the errno it failed with
// (the file calls of the DOS back end are in platform/dos/host_system_calls.h). A call that can
// be interrupted is not repeated here: the caller decides, as a wait must look at the clock again.
#pragma once

#include <poll.h>

#include <optional>
#include <span>

#include "platform/dos/host_system_calls.h"
#include "platform/machine_clock.h"

namespace kestrelon::host {

// ppoll(2) over `fds` for at most `timeout` (nothing: no limit); how many are ready.
SysResult<int> Poll(std::span<pollfd> fds, std::optional<Nanoseconds> timeout);

}  // namespace kestrelon::host
