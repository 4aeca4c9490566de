// Reading and decoding the terminal's keys.
#include "host/terminal_keys.h"

#include <cerrno>

#include "host/system_calls.h"

namespace kestrelon {

namespace {

constexpr size_t kReadChunk = 4096;

}  // namespace

Result<std::vector<DecodedKey>, TerminalEnd> TerminalKeys::Read(int fd) {
    char buffer[kReadChunk];
    const host::SysResult<size_t> count = host::ReadSome(fd, buffer);
    if (!count.ok()) {
        const int error = count.error();
        if (error == EINTR || error == EAGAIN || error == EWOULDBLOCK) {
            return std::vector<DecodedKey>{};
        }
        return TerminalEnd{error};
    }
    if (count.value() == 0) {
        return TerminalEnd{0};
    }
    std::vector<DecodedKey> keys = decoder_.Push(std::string_view(buffer, count.value()));
    const std::optional<std::chrono::milliseconds> timeout = decoder_.NextTimeout();
    escapeAt_ =
        timeout ? std::optional(clock_.RealElapsed() + Nanoseconds(*timeout)) : std::nullopt;
    return keys;
}

std::vector<DecodedKey> TerminalKeys::FlushIfDue() {
    if (!escapeAt_ || clock_.RealElapsed() < *escapeAt_) {
        return {};
    }
    escapeAt_.reset();
    return decoder_.Flush();
}

}  // namespace kestrelon
