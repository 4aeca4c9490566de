// The texts of the critical-error line: one per DOS error code (the disk form of General
// Failure at 0Dh), each ending with a blank, and the two answer prompts.
#pragma once

#include <array>
#include <string_view>

namespace kestrelon {

inline constexpr std::array<std::string_view, 14> criticalMessages = {
    "Write Protect Error on Drive ",      // 00h
    "Unknown Unit Error ",                // 01h
    "Not Ready Error on ",                // 02h
    "Unknown Command Error ",             // 03h
    "CRC Error on Drive ",                // 04h
    "Request Structure Length Error ",    // 05h
    "Seek Error on Drive ",               // 06h
    "Unkown Media Type Error on Drive ",  // 07h
    "Sector Not Found Error on Drive ",   // 08h
    "Printer Out of Paper ",              // 09h
    "Write Fault Error on ",              // 0Ah
    "Read Fault Error on ",               // 0Bh
    "General Failure ",                   // 0Ch
    "Disk Error Reading Drive ",          // 0Dh: General Failure on a disk
};

inline constexpr std::string_view kThreeChoicePrompt =
    "Press R to Retry, A to Abort, or I to Ignore";
inline constexpr std::string_view kTwoChoicePrompt = "Press R to Retry or I to Ignore";
// Between the drive or device and the prompt.
inline constexpr std::string_view kCriticalSeparator = ": ";

}  // namespace kestrelon
