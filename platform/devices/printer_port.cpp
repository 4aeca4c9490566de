#include "platform/devices/printer_port.h"

namespace kestrelon {

namespace {

constexpr uint8_t Bits(std::initializer_list<PrinterStatusBit> bits) {
    uint8_t value = 0;
    for (PrinterStatusBit bit : bits) {
        value |= static_cast<uint8_t>(bit);
    }
    return value;
}

}  // namespace

uint8_t PrinterStatusRegister(PrinterStatus status) {
    using enum PrinterStatusBit;
    switch (status) {
        case PrinterStatus::Ok:
            return Bits({NotBusy, NotAcknowledge, Selected, NotError});
        case PrinterStatus::NotReady:
            return Bits({NotAcknowledge});  // busy, deselected, error
        case PrinterStatus::OutOfPaper:
            return Bits({NotAcknowledge, PaperOut, Selected});
        case PrinterStatus::Error:
            return Bits({NotBusy, NotAcknowledge, Selected});
    }
    return Bits({NotAcknowledge});
}

PrinterPort::PrinterPort(Machine& machine, uint16_t basePort, PrinterSink* sink)
    : base_(basePort),
      sink_(sink),
      last_(sink != nullptr ? PrinterStatus::Ok : PrinterStatus::NotReady) {
    for (uint16_t offset = 0; offset < 3; ++offset) {
        machine.ConnectPort(static_cast<uint16_t>(base_ + offset), this);
    }
}

uint8_t PrinterPort::In(uint16_t port) {
    switch (static_cast<PrinterPortOffset>(port - base_)) {
        case PrinterPortOffset::Data:
            return data_;
        case PrinterPortOffset::Status:
            return PrinterStatusRegister(last_);
        case PrinterPortOffset::Control:
            return static_cast<uint8_t>(control_ | 0xE0);
    }
    return 0xFF;
}

void PrinterPort::Out(uint16_t port, uint8_t value) {
    switch (static_cast<PrinterPortOffset>(port - base_)) {
        case PrinterPortOffset::Data:
            data_ = value;
            break;
        case PrinterPortOffset::Status:
            break;
        case PrinterPortOffset::Control: {
            constexpr uint8_t strobe = static_cast<uint8_t>(PrinterControlBit::Strobe);
            bool strobeRises = (control_ & strobe) == 0 && (value & strobe) != 0;
            control_ = value;
            if (sink_ == nullptr) {
                last_ = PrinterStatus::NotReady;
            } else if (strobeRises) {
                last_ = sink_->Write(data_);
            }
            // A reset leaves the last answer standing: only a write tells whether the printer
            // has recovered.
            break;
        }
    }
}

}  // namespace kestrelon
