// Parsing a file name into the drive byte and the 11-byte name of a file control block, as DOS
// function 29h does. Pure: text in, control block and status out.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

namespace kestrelon {

// Bits of AL for function 29h.
enum class ParseOption : uint8_t {
    SkipLeadingSeparators = 0x01,  // skip blanks and : . ; , = + before the name
    KeepDrive = 0x02,              // no drive in the text: leave the drive byte
    KeepName = 0x04,               // no name in the text: leave the name field
    KeepExtension = 0x08,          // no extension in the text: leave the extension field
};

enum class ParseStatus : uint8_t {
    Plain = 0x00,
    Wildcards = 0x01,     // the result holds '?'
    InvalidDrive = 0xFF,  // the drive letter names no drive
};

// Drive byte (0 = default, 1 = A) then 8 + 3 name bytes.
using FcbBytes = std::array<uint8_t, 12>;

// 29h's answer, never a failure: a drive that does not exist still fills the control block.
struct ParsedFileName {
    FcbBytes fcb{};
    size_t consumed = 0;  // where the text after the name starts
    ParseStatus status = ParseStatus::Plain;
};

// `valid` tells whether a drive (1 = A) exists.
ParsedFileName ParseFileName(std::string_view text, uint8_t options, const FcbBytes& before,
                             const std::function<bool(uint8_t)>& valid);

}  // namespace kestrelon
