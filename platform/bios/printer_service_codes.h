// The printer convention of the PC: the INT 17h functions (AH), the status bits the service
// returns in AH, and the base ports of LPT1 to LPT3 that the BIOS printer table lists. The BIOS,
// the DOS kernel's printer devices and the program all read them from here.
#pragma once

#include <cstdint>

namespace kestrelon {

enum class PrinterFunction : uint8_t {
    Print = 0x00,
    Initialise = 0x01,
    Status = 0x02,
};

enum class PrinterReply : uint8_t {
    TimedOut = 0x01,
    IoError = 0x08,
    Selected = 0x10,
    OutOfPaper = 0x20,
    Acknowledged = 0x40,
    NotBusy = 0x80,
};

constexpr uint8_t ReplyBit(PrinterReply reply) {
    return static_cast<uint8_t>(reply);
}

// A printer that cannot take a character: timed out, failed, or out of paper.
inline constexpr uint8_t kPrinterFailureBits = ReplyBit(PrinterReply::TimedOut) |
                                               ReplyBit(PrinterReply::IoError) |
                                               ReplyBit(PrinterReply::OutOfPaper);

inline constexpr uint16_t kLpt1Port = 0x3BC;
inline constexpr uint16_t kLpt2Port = 0x378;
inline constexpr uint16_t kLpt3Port = 0x278;

}  // namespace kestrelon
