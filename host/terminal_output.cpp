// Writing a frame, or what the terminal takes of the queue, to the terminal descriptor.
#include "host/terminal_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

#include <cerrno>

namespace kestrelon {

namespace {

// What has been written is cut off the buffer's front once it is this large (and at least
// half the buffer), so that a queue that never runs empty does not grow.
constexpr size_t kCompactAfter = 64 * 1024;

}  // namespace

host::SysStatus TerminalOutput::Flush() {
    host::SysStatus result;
    while (!Empty()) {
        const host::SysResult<size_t> count =
            host::WriteSome(fd_, std::string_view(buffer_).substr(sent_));
        if (count.ok()) {
            sent_ += count.value();
            continue;
        }
        if (count.error() == EINTR) {
            continue;
        }
        if (count.error() == EAGAIN || count.error() == EWOULDBLOCK) {
            pollfd ready{fd_, POLLOUT, 0};
            const host::SysResult<int> polled = host::Poll({&ready, 1}, std::nullopt);
            if (polled.ok() || polled.error() == EINTR) {
                continue;
            }
            result = Failure(polled.error());
            break;
        }
        result = Failure(count.error());
        break;
    }
    Drop();
    return result;
}

host::SysStatus TerminalOutput::WriteAvailable() {
    while (!Empty()) {
        const host::SysResult<size_t> count =
            host::WriteSome(fd_, std::string_view(buffer_).substr(sent_));
        if (count.ok() && count.value() > 0) {
            sent_ += count.value();
            if (!Empty()) {
                break;  // the terminal is full
            }
            continue;
        }
        if (!count.ok() && count.error() == EINTR) {
            continue;
        }
        if (count.ok() || count.error() == EAGAIN || count.error() == EWOULDBLOCK) {
            break;
        }
        Drop();
        return Failure(count.error());
    }
    if (Empty()) {
        Drop();
    } else if (sent_ >= kCompactAfter && sent_ >= buffer_.size() / 2) {
        buffer_.erase(0, sent_);
        sent_ = 0;
    }
    return {};
}

void TerminalOutput::Drop() {
    buffer_.clear();
    sent_ = 0;
}

OwnTerminalDescriptor::OwnTerminalDescriptor(int sharedFd) : shared_(sharedFd) {
    const host::SysResult<std::string> name = host::TerminalName(sharedFd);
    if (!name.ok()) {
        return;
    }
    host::SysResult<host::UniqueFd> own =
        host::OpenFile(name.value(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (!own.ok()) {
        return;
    }
    // The name must still lead to the same terminal.
    const host::SysResult<struct stat> shared = host::StatFd(sharedFd);
    const host::SysResult<struct stat> opened = host::StatFd(own.value().get());
    if (shared.ok() && opened.ok() && S_ISCHR(opened.value().st_mode) &&
        opened.value().st_rdev == shared.value().st_rdev) {
        own_ = std::move(own).value();
    }
}

}  // namespace kestrelon
