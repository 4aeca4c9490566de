// Decimal text of 32-bit values and the zero-terminated string routines. The conversion covers
// the whole unsigned 32-bit range, ten digits at most.
#include "screen/text_routines.h"

#include <cstring>

namespace kestrelon {

void FormatDecimal(uint16_t low, uint16_t high, std::span<char, kDecimalBufferSize> buffer) {
    uint32_t value = static_cast<uint32_t>(high) << 16 | low;
    char digits[kDecimalBufferSize];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (size_t i = 0; i < count; ++i) {
        buffer[i] = digits[count - 1 - i];
    }
    buffer[count] = '\0';
}

void CopyString(const char* source, std::span<char> destination) {
    if (destination.empty()) {
        return;
    }
    size_t i = 0;
    for (; i + 1 < destination.size() && source[i] != '\0'; ++i) {
        destination[i] = source[i];
    }
    destination[i] = '\0';
}

size_t TextLength(const char* text) {
    return std::strlen(text);
}

void AppendString(std::span<char> destination, const char* source) {
    size_t end = 0;
    while (end < destination.size() && destination[end] != '\0') {
        ++end;
    }
    if (end == destination.size()) {
        return;  // no terminator: nothing can be appended safely
    }
    CopyString(source, destination.subspan(end));
}

const char* FindSubstring(const char* haystack, size_t start, const char* needle) {
    size_t haystackLength = TextLength(haystack);
    size_t needleLength = TextLength(needle);
    if (start == 0 || start > haystackLength || needleLength == 0) {
        return nullptr;
    }
    for (size_t at = start - 1; at + needleLength <= haystackLength; ++at) {
        if (haystack[at] == needle[0] && std::memcmp(haystack + at, needle, needleLength) == 0) {
            return haystack + at;
        }
    }
    return nullptr;
}

}  // namespace kestrelon
