// Decimal formatting of 32-bit values, the zero-terminated string routines and the shell's
// upper-casing of a character.
#pragma once

#include <cstdint>
#include <span>

namespace kestrelon {

// The shell's one way of upper-casing a character: bit 5 cleared. Letters become capitals;
// other characters change too, so a caller compares the result only with capital letters.
inline constexpr uint8_t kLowerCaseBit = 0x20;
constexpr uint8_t UpperCased(uint8_t c) {
    return static_cast<uint8_t>(c & ~kLowerCaseBit);
}
constexpr char UpperCased(char c) {
    return static_cast<char>(UpperCased(static_cast<uint8_t>(c)));
}

// Eleven bytes hold the ten digits of 4,294,967,295 and the terminating zero.
inline constexpr size_t kDecimalBufferSize = 11;

// Decimal text of the unsigned value (high:low), no leading zeros, "0" for zero.
void FormatDecimal(uint16_t low, uint16_t high, std::span<char, kDecimalBufferSize> buffer);

// Copies up to and including the terminating zero; a source longer than the destination is cut
// and still terminated.
void CopyString(const char* source, std::span<char> destination);
// Bytes before the terminating zero.
size_t TextLength(const char* text);
// Copies source onto the end of destination, within the destination's size.
void AppendString(std::span<char> destination, const char* source);
// The first occurrence of needle in haystack at or after position start (1 = first character),
// or null.
const char* FindSubstring(const char* haystack, size_t start, const char* needle);

}  // namespace kestrelon
