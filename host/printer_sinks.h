// A printer on the host: the file or device named for LPT1..LPT3 receives each byte as the
// printer port hands it over. A regular file is appended to (and created if missing); anything
// else (a character device, a FIFO) is opened without blocking, so that a device nobody serves
// reads not ready instead of hanging, and one that takes nothing for two seconds is not ready.
// Host errors become the printer's answers.
#pragma once

#include <chrono>
#include <string>
#include <utility>

#include "host/system_calls.h"
#include "platform/devices/printer_port.h"

namespace kestrelon {

// How long a device may refuse a byte before the printer counts as not ready.
inline constexpr std::chrono::milliseconds kPrinterReadyWait{2000};

// The printer's answer for the errno of a failed write (a failed open is not ready).
PrinterStatus PrinterStatusForError(int error);

class HostPrinterSink : public PrinterSink {
  public:
    explicit HostPrinterSink(std::string path,
                             std::chrono::milliseconds readyWait = kPrinterReadyWait)
        : path_(std::move(path)), readyWait_(readyWait) {}
    HostPrinterSink(const HostPrinterSink&) = delete;
    HostPrinterSink& operator=(const HostPrinterSink&) = delete;
    ~HostPrinterSink() override;

    // Opens the file or device at the first byte, and again after a failure, so that a
    // retry after the user has fixed the printer reaches it.
    PrinterStatus Write(uint8_t byte) override;

  private:
    PrinterStatus Open();
    void Close();

    std::string path_;
    std::chrono::milliseconds readyWait_;
    host::UniqueFd fd_;
};

}  // namespace kestrelon
