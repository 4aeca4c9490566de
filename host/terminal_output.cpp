// Writing a frame to the terminal descriptor.
#include "host/terminal_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace kestrelon {

WriteResult TerminalOutput::Flush() {
    WriteResult result;
    size_t written = 0;
    while (written < buffer_.size()) {
        const ssize_t count = write(fd_, buffer_.data() + written, buffer_.size() - written);
        if (count >= 0) {
            written += static_cast<size_t>(count);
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
    buffer_.clear();
    return result;
}

}  // namespace kestrelon
