#include "platform/pc/pc.h"

namespace kestrelon {

namespace {

constexpr std::array<uint16_t, kPrinterCount> kPrinterPorts = {kLpt1Port, kLpt2Port, kLpt3Port};

BiosConfig MakeBiosConfig(const PcConfig& config) {
    BiosConfig bios;
    bios.adapter = config.adapter;
    for (int i = 0; i < kPrinterCount; ++i) {
        bios.printers[i] =
            config.printers[i] != nullptr ? PrinterPresence::Present : PrinterPresence::Absent;
    }
    bios.ticksSinceMidnight = config.ticksSinceMidnight;
    return bios;
}

// The devices must be on the bus before the BIOS programs them.
std::array<std::unique_ptr<PrinterPort>, kPrinterCount> MakePrinters(Machine& machine,
                                                                     const PcConfig& config) {
    std::array<std::unique_ptr<PrinterPort>, kPrinterCount> printers;
    for (int i = 0; i < kPrinterCount; ++i) {
        printers[i] = std::make_unique<PrinterPort>(machine, kPrinterPorts[i], config.printers[i]);
    }
    return printers;
}

}  // namespace

Pc::Pc(const PcConfig& config)
    : config_(config),
      video_(machine, config.adapter),
      keyboard_(machine),
      speaker_(machine),
      systemControl_(machine, speaker_, keyboard_),
      printers_(MakePrinters(machine, config)),
      bios_(machine, MakeBiosConfig(config)) {
    speaker_.SetSink(config.toneSink);
    dos_ =
        std::make_unique<Dos>(machine, config.drives ? *config.drives : DriveConfig::HostDefault(),
                              config.wallClock != nullptr ? *config.wallClock : hostClock_);
    dos_->Files().SetTrash(config.trash);
    dos_->Install();
    machine.EnableInterrupts();
}

}  // namespace kestrelon
