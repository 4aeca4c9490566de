// The assembled PC: the machine with its devices on the bus, the BIOS and DOS installed,
// booted and ready for a program (vectors set, BIOS data initialised, the text page blank,
// interrupts on).
#pragma once

#include <array>
#include <memory>

#include "platform/bios/bios.h"
#include "platform/devices/keyboard_controller.h"
#include "platform/devices/printer_port.h"
#include "platform/devices/speaker.h"
#include "platform/devices/system_control_port.h"
#include "platform/devices/video_adapter.h"
#include "platform/dos/dos_kernel.h"
#include "platform/machine.h"
#include "platform/pc/pc_config.h"

namespace kestrelon {

class Pc {
  public:
    explicit Pc(const PcConfig& config = {});
    Pc(const Pc&) = delete;
    Pc& operator=(const Pc&) = delete;

    Machine machine;

    VideoAdapter& Video() { return video_; }
    KeyboardController& Keyboard() { return keyboard_; }
    Speaker& Sound() { return speaker_; }
    PrinterPort& Printer(int index) { return *printers_[static_cast<size_t>(index)]; }
    const Bios& BiosRom() const { return bios_; }
    Dos& DosKernel() { return *dos_; }
    const PcConfig& Config() const { return config_; }

  private:
    PcConfig config_;
    VideoAdapter video_;
    KeyboardController keyboard_;
    Speaker speaker_;
    SystemControlPort systemControl_;
    std::array<std::unique_ptr<PrinterPort>, kPrinterCount> printers_;
    Bios bios_;
    HostLocalClock hostClock_;
    std::unique_ptr<Dos> dos_;
};

}  // namespace kestrelon
