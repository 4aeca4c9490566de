// The printer output window (F8): the table of common control codes, a field that sends a
// typed code (0 to 255) to the active printer as one byte, and the choice of the active
// printer among LPT1, LPT2 and LPT3.
#pragma once

#include <cstdint>

namespace kestrelon {

struct ScreenContext;

void PrinterOutput(ScreenContext& shell);

// Sends one byte through the BIOS printer service (INT 17h) to printer 0..2 (LPT1..LPT3).
// A failure the BIOS reports is shown on the critical-error line: R sends the byte again,
// I drops it.
enum class PrintOutcome : uint8_t { Printed, Dropped };
PrintOutcome PrintByte(ScreenContext& shell, uint8_t printer, uint8_t byte);

}  // namespace kestrelon
