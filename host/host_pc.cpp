// Setting up the modelled PC.
#include "host/host_pc.h"

namespace kestrelon {

HostPc::HostPc(const HostSettings& settings, TerminalOutput& output)
    : bell_(output, settings.sound) {
    PcConfig config;
    config.adapter = settings.adapter;
    config.drives = settings.drives;
    config.toneSink = &bell_;
    config.trash = settings.trash;
    for (size_t i = 0; i < kPrinterCount; ++i) {
        if (settings.printers[i]) {
            printers_[i] = std::make_unique<HostPrinterSink>(*settings.printers[i]);
            config.printers[i] = printers_[i].get();
        }
    }
    pc_ = std::make_unique<Pc>(config);
}

}  // namespace kestrelon
