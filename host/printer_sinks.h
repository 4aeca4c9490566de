// A printer on the host: the file or device named for LPT1..LPT3 receives each byte as the
// printer port hands it over. A file is appended to (and created if missing); a character
// device is opened without blocking, and a device that takes nothing for two seconds is not
// ready. Host errors become the printer's answers.
#pragma once

#include <string>

#include "platform/devices/printer_port.h"

namespace kestrelon {

// How long a device may refuse a byte before the printer counts as not ready.
inline constexpr int kPrinterReadyWaitMs = 2000;

// The printer's answer for the errno of a failed write (a failed open is not ready).
PrinterStatus PrinterStatusForError(int error);

class HostPrinterSink : public PrinterSink {
  public:
    explicit HostPrinterSink(std::string path) : path_(std::move(path)) {}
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
    int fd_ = -1;
};

}  // namespace kestrelon
