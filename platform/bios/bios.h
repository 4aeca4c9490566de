// The PC's BIOS: its handlers placed in the ROM segment, the interrupt vectors pointed at them
// and the data area at 0040h set up as after the power-on self test.
#pragma once

#include <array>
#include <cstdint>

#include "platform/devices/printer_port.h"
#include "platform/devices/video_adapter.h"
#include "platform/machine.h"

namespace kestrelon {

enum class PrinterPresence : uint8_t {
    Absent,
    Present,
};

struct BiosConfig {
    Adapter adapter = Adapter::Colour;
    std::array<PrinterPresence, kPrinterCount> printers{
        PrinterPresence::Absent, PrinterPresence::Absent, PrinterPresence::Absent};
    uint32_t ticksSinceMidnight = 0;  // the time of day the tick count starts from
    uint16_t memoryKiB = 640;
};

// The printer table at 0040:0008: each present printer at the PC's usual port (LPT1 3BCh,
// LPT2 378h, LPT3 278h), 0 for an absent one; LPT1 also names 3BCh when no printer is present
// at all, so the first printer port reads not ready instead of missing.
std::array<uint16_t, kPrinterCount> PrinterTable(
    const std::array<PrinterPresence, kPrinterCount>& printers);

class Bios {
  public:
    Bios(Machine& machine, const BiosConfig& config);

    const BiosConfig& Config() const { return config_; }

  private:
    void PlaceCode(Machine& machine);
    void SetVectors(Machine& machine);
    void InitialiseData(Machine& machine);

    BiosConfig config_;
};

}  // namespace kestrelon
