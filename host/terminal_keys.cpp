// Reading and decoding the terminal's keys.
#include "host/terminal_keys.h"

#include <unistd.h>

#include <cerrno>

namespace kestrelon {

namespace {

constexpr size_t kReadChunk = 4096;

}  // namespace

TerminalKeys::ReadResult TerminalKeys::Read(int fd) {
    char buffer[kReadChunk];
    const ssize_t count = read(fd, buffer, sizeof buffer);
    ReadResult result;
    if (count < 0) {
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            result.status = Status::Closed;
            result.error = errno;
        }
        return result;
    }
    if (count == 0) {
        result.status = Status::Closed;
        return result;
    }
    result.status = Status::Read;
    result.keys = decoder_.Push(std::string_view(buffer, static_cast<size_t>(count)));
    const std::optional<std::chrono::milliseconds> timeout = decoder_.NextTimeout();
    escapeAt_ =
        timeout ? std::optional(clock_.RealElapsed() + Nanoseconds(*timeout)) : std::nullopt;
    return result;
}

std::vector<DecodedKey> TerminalKeys::FlushIfDue() {
    if (!escapeAt_ || clock_.RealElapsed() < *escapeAt_) {
        return {};
    }
    escapeAt_.reset();
    return decoder_.Flush();
}

}  // namespace kestrelon
