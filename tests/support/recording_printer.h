// A printer for tests: keeps every byte it is given and answers each with the same status.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/devices/printer_port.h"

namespace kestrelon::testing_support {

class RecordingPrinter : public PrinterSink {
  public:
    explicit RecordingPrinter(PrinterStatus answer) : answer_(answer) {}
    PrinterStatus Write(uint8_t byte) override {
        bytes.push_back(byte);
        return answer_;
    }
    std::vector<uint8_t> bytes;

  private:
    PrinterStatus answer_;
};

}  // namespace kestrelon::testing_support
