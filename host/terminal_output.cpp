// Writing a frame, or what the terminal takes of the queue, to the terminal descriptor.
#include "host/terminal_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kestrelon {

namespace {

// What has been written is cut off the buffer's front once it is this large (and at least
// half the buffer), so that a queue that never runs empty does not grow.
constexpr size_t kCompactAfter = 64 * 1024;

}  // namespace

WriteResult TerminalOutput::Flush() {
    WriteResult result;
    while (!Empty()) {
        const ssize_t count = write(fd_, buffer_.data() + sent_, Pending());
        if (count >= 0) {
            sent_ += static_cast<size_t>(count);
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd ready{fd_, POLLOUT, 0};
            if (poll(&ready, 1, -1) >= 0 || errno == EINTR) {
                continue;
            }
        }
        result = WriteResult{WriteStatus::Failed, errno};
        break;
    }
    Drop();
    return result;
}

WriteResult TerminalOutput::WriteAvailable() {
    while (!Empty()) {
        const ssize_t count = write(fd_, buffer_.data() + sent_, Pending());
        if (count > 0) {
            sent_ += static_cast<size_t>(count);
            if (!Empty()) {
                break;  // the terminal is full
            }
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
            break;
        }
        const WriteResult failed{WriteStatus::Failed, errno};
        Drop();
        return failed;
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
    char name[256];
    if (ttyname_r(sharedFd, name, sizeof name) != 0) {
        return;
    }
    own_ = open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // The name must still lead to the same terminal.
    struct stat shared {};
    struct stat own {};
    if (own_ >= 0 && (fstat(sharedFd, &shared) != 0 || fstat(own_, &own) != 0 ||
                      !S_ISCHR(own.st_mode) || own.st_rdev != shared.st_rdev)) {
        close(own_);
        own_ = -1;
    }
}

OwnTerminalDescriptor::~OwnTerminalDescriptor() {
    if (own_ >= 0) {
        close(own_);
    }
}

}  // namespace kestrelon
