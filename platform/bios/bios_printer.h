// INT 17h, the printer service: print a character, initialise, read the status of LPT1..LPT3
// (DX) through the ports the BIOS printer table at 0040:0008 lists.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace kestrelon {

// Bits of the status the service returns in AH.
enum class PrinterReply : uint8_t {
    TimedOut = 0x01,
    IoError = 0x08,
    Selected = 0x10,
    OutOfPaper = 0x20,
    Acknowledged = 0x40,
    NotBusy = 0x80,
};

void PrinterService(Machine& machine);

enum class PrinterFunction : uint8_t {
    Print = 0x00,
    Initialise = 0x01,
    Status = 0x02,
};

// The status byte for AH after the function on printer 0..2; a printer the table does not list
// answers as not ready (I/O error, not selected, and a time-out when printing).
uint8_t RunPrinterFunction(Machine& machine, PrinterFunction function, uint16_t printer,
                           uint8_t character);

}  // namespace kestrelon
