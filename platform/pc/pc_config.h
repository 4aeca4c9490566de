// What the host chooses about the modelled PC: the display adapter, the printers behind LPT1 to
// LPT3, the bell, the time of day the BIOS clock starts from and the trash.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/devices/printer_port.h"
#include "platform/devices/speaker.h"
#include "platform/devices/video_adapter.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/drive_config.h"
#include "platform/dos/trash_config.h"

namespace kestrelon {

struct PcConfig {
    Adapter adapter = Adapter::Colour;
    // Null for a printer that is not configured: it reads not ready.
    std::array<PrinterSink*, kPrinterCount> printers{};
    ToneSink* toneSink = nullptr;
    uint32_t ticksSinceMidnight = 0;
    // The DOS drives; without them, C: = "/" from the working directory.
    std::optional<DriveConfig> drives;
    // DOS's date and time source; null for the host's local time.
    WallClock* wallClock = nullptr;
    // Where deleted files go; none: they are removed.
    std::optional<TrashConfig> trash{};
};

}  // namespace kestrelon
