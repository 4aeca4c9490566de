// A parallel printer port: data (base), status (base + 1) and control (base + 2). A rising
// strobe hands the data byte to the printer behind the port, a host sink; the status register
// then shows what the printer answered. A port without a printer reads not ready.
#pragma once

#include <cstdint>

#include "platform/bios/printer_service_codes.h"
#include "platform/machine.h"

namespace kestrelon {

inline constexpr int kPrinterCount = 3;

enum class PrinterStatus : uint8_t {
    Ok,
    NotReady,  // offline, missing or not answering
    OutOfPaper,
    Error,  // the printer failed the write
};

// What the host puts behind LPT1..LPT3.
class PrinterSink {
  public:
    virtual ~PrinterSink() = default;
    virtual PrinterStatus Write(uint8_t byte) = 0;
};

enum class PrinterPortOffset : uint16_t {
    Data = 0,
    Status = 1,
    Control = 2,
};

// Bits of the status register; busy, acknowledge and error are active low.
enum class PrinterStatusBit : uint8_t {
    NotError = 0x08,
    Selected = 0x10,
    PaperOut = 0x20,
    NotAcknowledge = 0x40,
    NotBusy = 0x80,
};

// Bits of the control register.
enum class PrinterControlBit : uint8_t {
    Strobe = 0x01,  // rising edge: the printer takes the data byte
    AutoFeed = 0x02,
    NotInitialise = 0x04,  // low resets the printer
    Select = 0x08,
    IrqEnable = 0x10,
};

// The status register's value for a printer answer.
uint8_t PrinterStatusRegister(PrinterStatus status);

class PrinterPort : public PortDevice {
  public:
    PrinterPort(Machine& machine, uint16_t basePort, PrinterSink* sink);

    uint8_t In(uint16_t port) override;
    void Out(uint16_t port, uint8_t value) override;

    uint16_t BasePort() const { return base_; }
    bool HasPrinter() const { return sink_ != nullptr; }

  private:
    uint16_t base_;
    PrinterSink* sink_;
    uint8_t data_ = 0;
    uint8_t control_ = static_cast<uint8_t>(PrinterControlBit::NotInitialise);
    PrinterStatus last_;
};

}  // namespace kestrelon
