// Printer bytes to a host file or device.
#include "host/printer_sinks.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kestrelon {

namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask

}  // namespace

PrinterStatus PrinterStatusForError(int error) {
    switch (error) {
        case ENOSPC:
            return PrinterStatus::OutOfPaper;
        case EAGAIN:
            return PrinterStatus::NotReady;
        default:
            return PrinterStatus::Error;
    }
}

HostPrinterSink::~HostPrinterSink() {
    Close();
}

PrinterStatus HostPrinterSink::Open() {
    struct stat info {};
    const bool device = stat(path_.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
    const int flags = device ? O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC
                             : O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
    fd_ = open(path_.c_str(), flags, kNewFileMode);
    if (fd_ < 0) {
        // Whatever keeps the sink from opening, the printer is not there to take bytes.
        return PrinterStatus::NotReady;
    }
    return PrinterStatus::Ok;
}

void HostPrinterSink::Close() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

PrinterStatus HostPrinterSink::Write(uint8_t byte) {
    if (fd_ < 0 && Open() != PrinterStatus::Ok) {
        return PrinterStatus::NotReady;
    }
    for (;;) {
        const ssize_t count = write(fd_, &byte, 1);
        if (count == 1) {
            return PrinterStatus::Ok;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{fd_, POLLOUT, 0};
            int polled;
            do {
                polled = poll(&ready, 1, static_cast<int>(readyWait_.count()));
            } while (polled < 0 && errno == EINTR);
            if (polled > 0 && (ready.revents & POLLOUT) != 0) {
                continue;
            }
            Close();
            return PrinterStatus::NotReady;
        }
        const int error = count < 0 ? errno : EIO;
        Close();
        return PrinterStatusForError(error);
    }
}

}  // namespace kestrelon
