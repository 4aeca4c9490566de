// Decimal formatting of 32-bit values and the zero-terminated string routines.
#pragma once

#include <cstdint>
#include <span>

namespace kestrelon {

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
