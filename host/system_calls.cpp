// The terminal host's POSIX calls.
#include "host/system_calls.h"

#include <time.h>

#include <cerrno>

namespace kestrelon::host {

SysResult<int> Poll(std::span<pollfd> fds, std::optional<Nanoseconds> timeout) {
    timespec wait{};
    if (timeout) {
        const Nanoseconds left = std::max(Nanoseconds{0}, *timeout);
        wait.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
        wait.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
    }
    const int ready = ppoll(fds.data(), fds.size(), timeout ? &wait : nullptr, nullptr);
    if (ready < 0) {
        return Failure(errno);
    }
    return ready;
}

}  // namespace kestrelon::host
