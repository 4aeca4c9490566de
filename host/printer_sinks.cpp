// Printer bytes to a host file or device.
#include "host/printer_sinks.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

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
    const host::SysResult<struct stat> info = host::StatPath(path_);
    const bool device = info.ok() && !S_ISREG(info.value().st_mode);
    const int flags = device ? O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC
                             : O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
    host::SysResult<host::UniqueFd> opened = host::OpenFile(path_, flags, kNewFileMode);
    if (!opened.ok()) {
        // Whatever keeps the sink from opening, the printer is not there to take bytes.
        return PrinterStatus::NotReady;
    }
    fd_ = std::move(opened).value();
    return PrinterStatus::Ok;
}

void HostPrinterSink::Close() {
    fd_ = host::UniqueFd();
}

PrinterStatus HostPrinterSink::Write(uint8_t byte) {
    if (fd_.get() < 0 && Open() != PrinterStatus::Ok) {
        return PrinterStatus::NotReady;
    }
    for (;;) {
        const char text = static_cast<char>(byte);
        const host::SysResult<size_t> count = host::WriteSome(fd_.get(), {&text, 1});
        if (count.ok() && count.value() == 1) {
            return PrinterStatus::Ok;
        }
        if (!count.ok() && count.error() == EINTR) {
            continue;
        }
        if (!count.ok() && (count.error() == EAGAIN || count.error() == EWOULDBLOCK)) {
            pollfd ready{fd_.get(), POLLOUT, 0};
            host::SysResult<int> polled = Failure(EINTR);
            do {
                polled = host::Poll({&ready, 1}, readyWait_);
            } while (!polled.ok() && polled.error() == EINTR);
            if (polled.ok() && polled.value() > 0 && (ready.revents & POLLOUT) != 0) {
                continue;
            }
            Close();
            return PrinterStatus::NotReady;
        }
        const int error = count.ok() ? EIO : count.error();
        Close();
        return PrinterStatusForError(error);
    }
}

}  // namespace kestrelon
