// INT 17h, the printer service: print a character, initialise, read the status of LPT1..LPT3
// (DX) through the ports the BIOS printer table at 0040:0008 lists.
#pragma once

#include <cstdint>

#include "platform/bios/printer_service_codes.h"
#include "platform/machine.h"

namespace kestrelon {

void PrinterService(Machine& machine);

// The status byte for AH after the function on printer 0..2; a printer the table does not list
// answers as not ready (I/O error, not selected, and a time-out when printing).
uint8_t RunPrinterFunction(Machine& machine, PrinterFunction function, uint16_t printer,
                           uint8_t character);

}  // namespace kestrelon
