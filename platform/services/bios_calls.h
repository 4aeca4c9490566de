// The program's BIOS calls: INT 10h video (cursor and mode), INT 16h keyboard and INT 17h
// printer, through the vector table so the program's own hooks see them. The BIOS reports no
// DOS error: the keyboard returns key words, the printer its status byte (PrinterState).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/bios/printer_service_codes.h"
#include "platform/machine.h"
#include "platform/services/key_codes.h"

namespace kestrelon {

enum class BiosVideoCall : uint8_t {
    SetCursorType = 0x01,
    SetCursorPosition = 0x02,
    ReadCursorPosition = 0x03,
    GetVideoMode = 0x0F,
};

enum class BiosKeyboardCall : uint8_t {
    ReadKey = 0x00,     // waits; AX = key word
    KeyStatus = 0x01,   // ZF clear and AX = key word when one is waiting
    ShiftFlags = 0x02,  // AL = shift state
};

struct CursorReading {
    uint8_t row = 0;
    uint8_t column = 0;
    uint16_t shape = 0;  // start line high, end line low
};

struct VideoModeReading {
    uint8_t mode = 0;
    uint8_t columns = 0;
    uint8_t page = 0;
};

// INT 17h's status byte (AH): the bits as the BIOS reports them.
struct PrinterState {
    uint8_t bits = 0;
    bool Has(PrinterReply reply) const { return (bits & ReplyBit(reply)) != 0; }
    // Ready to take a character: selected, not busy, no error, paper, no time-out.
    bool Ready() const {
        return !Failed() && Has(PrinterReply::Selected) && Has(PrinterReply::NotBusy);
    }
    bool Failed() const { return (bits & kPrinterFailureBits) != 0; }
};

// INT 10h, page 0.
void BiosSetCursorType(Machine& machine, uint16_t shape);
void BiosSetCursorPosition(Machine& machine, uint8_t row, uint8_t column);
CursorReading BiosReadCursorPosition(Machine& machine);
VideoModeReading BiosGetVideoMode(Machine& machine);

// INT 16h.
Key BiosReadKey(Machine& machine);                   // waits for a key
std::optional<Key> BiosKeyStatus(Machine& machine);  // the key waiting, left in the buffer
uint8_t BiosShiftFlags(Machine& machine);

// INT 17h on printer 0 = LPT1 to 2 = LPT3.
PrinterState BiosPrintCharacter(Machine& machine, uint8_t printer, uint8_t character);
PrinterState BiosInitialisePrinter(Machine& machine, uint8_t printer);
PrinterState BiosPrinterStatus(Machine& machine, uint8_t printer);

}  // namespace kestrelon
