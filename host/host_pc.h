// The modelled PC as both runs set it up from the host's settings: the adapter, the drives,
// the bell on the terminal and the printers behind LPT1 to LPT3.
#pragma once

#include <array>
#include <memory>

#include "host/bell.h"
#include "host/host_settings.h"
#include "host/printer_sinks.h"
#include "host/terminal_output.h"
#include "platform/pc/pc.h"

namespace kestrelon {

class HostPc {
  public:
    HostPc(const HostSettings& settings, TerminalOutput& output);
    HostPc(const HostPc&) = delete;
    HostPc& operator=(const HostPc&) = delete;

    Pc& Get() { return *pc_; }
    Bell& GetBell() { return bell_; }

  private:
    Bell bell_;
    std::array<std::unique_ptr<HostPrinterSink>, kPrinterCount> printers_;
    std::unique_ptr<Pc> pc_;
};

}  // namespace kestrelon
