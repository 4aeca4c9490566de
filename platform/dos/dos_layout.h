// Where the modelled DOS lives in conventional memory: its code and data segments, the memory
// arena, and the offsets of the records it shares with programs (PSP, DTA, device headers).
#pragma once

#include <cstdint>

#include "platform/far_pointer.h"

namespace kestrelon::dos {

// DOS code: the entry points that the vectors name, one per offset.
inline constexpr uint16_t kCodeSegment = 0x0070;
inline constexpr FarPtr kTerminateEntry{kCodeSegment, 0x0000};         // INT 20h
inline constexpr FarPtr kFunctionEntry{kCodeSegment, 0x0010};          // INT 21h
inline constexpr FarPtr kBreakEntry{kCodeSegment, 0x0020};             // INT 23h
inline constexpr FarPtr kCriticalErrorEntry{kCodeSegment, 0x0030};     // INT 24h
inline constexpr FarPtr kAbsoluteReadEntry{kCodeSegment, 0x0040};      // INT 25h
inline constexpr FarPtr kAbsoluteWriteEntry{kCodeSegment, 0x0050};     // INT 26h
inline constexpr FarPtr kKeepResidentEntry{kCodeSegment, 0x0060};      // INT 27h
inline constexpr FarPtr kTerminateAddressEntry{kCodeSegment, 0x0070};  // INT 22h

// DOS data: the device header chain.
inline constexpr uint16_t kDataSegment = 0x00C0;

// The memory arena: MCBs from here to the top of conventional memory (640 KiB).
inline constexpr uint16_t kArenaStart = 0x0100;
inline constexpr uint16_t kArenaEnd = 0xA000;

// Interrupt numbers of the DOS conventions.
enum class DosVector : uint8_t {
    Terminate = 0x20,         // end the program (CS = PSP)
    Function = 0x21,          // the function dispatcher
    TerminateAddress = 0x22,  // where an ended program returns (kept in the PSP)
    Break = 0x23,             // Ctrl+C / Ctrl+Break
    CriticalError = 0x24,     // device fault: ask Abort, Retry, Ignore, Fail
    AbsoluteRead = 0x25,      // raw sector read (far return)
    AbsoluteWrite = 0x26,     // raw sector write (far return)
    KeepResident = 0x27,      // end and stay resident (DX = bytes)
};

// BIOS services DOS uses for the console.
inline constexpr uint8_t kVideoService = 0x10;
inline constexpr uint8_t kKeyboardService = 0x16;
inline constexpr uint8_t kPrinterService = 0x17;

// DOS 7's long-name functions (71h): a long path's buffer, 260 characters and the zero.
inline constexpr uint16_t kLongPathBuffer = 261;

// Offsets inside the program segment prefix.
namespace psp {
inline constexpr uint16_t kTerminateInstruction = 0x00;  // CD 20
inline constexpr uint16_t kMemoryTop = 0x02;             // first segment past the block
inline constexpr uint16_t kTerminateAddress = 0x0A;      // saved INT 22h
inline constexpr uint16_t kBreakAddress = 0x0E;          // saved INT 23h
inline constexpr uint16_t kCriticalErrorAddress = 0x12;  // saved INT 24h
inline constexpr uint16_t kParent = 0x16;                // parent's PSP segment
inline constexpr uint16_t kHandleTable = 0x18;           // 20 bytes, FFh = unused
inline constexpr uint16_t kEnvironment = 0x2C;
inline constexpr uint16_t kHandleCount = 0x32;
inline constexpr uint16_t kHandleTablePointer = 0x34;
inline constexpr uint16_t kDosEntry = 0x50;  // INT 21h; RETF
inline constexpr uint16_t kFirstFcb = 0x5C;
inline constexpr uint16_t kSecondFcb = 0x6C;
inline constexpr uint16_t kTailLength = 0x80;
inline constexpr uint16_t kTail = 0x81;
inline constexpr uint16_t kDefaultDta = 0x80;
inline constexpr uint16_t kParagraphs = 0x10;  // 256 bytes
inline constexpr uint8_t kHandleSlots = 20;
inline constexpr uint8_t kTailCapacity = 126;  // characters before the CR
}  // namespace psp

// The record of function 7303h (DOS 7's free space of a drive): a word of its size, a word of
// its version (0), then doublewords.
namespace free_space_record {
inline constexpr uint16_t kRecordSize = 0x2C;  // 44 bytes, 8 of them reserved at the end
inline constexpr uint16_t kSize = 0x00;
inline constexpr uint16_t kVersion = 0x02;
inline constexpr uint16_t kSectorsPerCluster = 0x04;
inline constexpr uint16_t kBytesPerSector = 0x08;
inline constexpr uint16_t kFreeClusters = 0x0C;
inline constexpr uint16_t kTotalClusters = 0x10;
inline constexpr uint16_t kFreeSectors = 0x14;  // physical sectors, without compression
inline constexpr uint16_t kTotalSectors = 0x18;
inline constexpr uint16_t kFreeUnits = 0x1C;  // allocation units, without compression
inline constexpr uint16_t kTotalUnits = 0x20;
}  // namespace free_space_record

// The find-data record of DOS 7's long-name searches (714Eh, 714Fh), 318 bytes: double words
// and quad words low part first, the 64-bit size as its high, then its low double word.
namespace find_data_record {
inline constexpr uint16_t kRecordSize = 0x13E;
inline constexpr uint16_t kAttributes = 0x00;    // double word: the DOS attribute bits
inline constexpr uint16_t kCreationTime = 0x04;  // quad word
inline constexpr uint16_t kAccessTime = 0x0C;    // quad word
inline constexpr uint16_t kWriteTime = 0x14;     // quad word
inline constexpr uint16_t kSizeHigh = 0x1C;
inline constexpr uint16_t kSizeLow = 0x20;
inline constexpr uint16_t kReserved = 0x24;  // 8 bytes
inline constexpr uint16_t kLongName = 0x2C;  // 260 bytes, zero-terminated
inline constexpr uint16_t kLongNameBytes = 260;
inline constexpr uint16_t kShortName = 0x130;  // 14 bytes, zero-terminated; empty when the
                                               // long name is the 8.3 name itself
inline constexpr uint16_t kShortNameBytes = 14;
// SI of the calls: how the three times are given.
enum class DateTimeFormat : uint16_t {
    FileTime = 0x0000,  // 100 ns units since 1601-01-01 (UTC)
    Dos = 0x0001,       // the low double word: DOS date in its high word, time in its low
};
// CX on return: which names hold stand-ins for characters DOS cannot show.
inline constexpr uint16_t kLongNameStandIns = 0x0001;
inline constexpr uint16_t kShortNameStandIns = 0x0002;
}  // namespace find_data_record

}  // namespace kestrelon::dos
