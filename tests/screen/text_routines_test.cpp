/*
 * Checks decimal formatting, substring search and bounded string copying at their limits. The
 * routines are called directly on local buffers, with no shell or simulated PC involved.
 */
#include "screen/text_routines.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace kestrelon {
namespace {

TEST(FormatDecimal, EveryThirtyTwoBitValueWithoutLeadingZeros) {
    struct Case {
        uint32_t value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {7, "7"},
        {65'535, "65535"},
        {65'536, "65536"},  // high word 1, low word 0
        {100'000, "100000"},
        {655'359'999, "655359999"},
        {655'360'000, "655360000"},  // the first value whose quotient by 10000 needs 17 bits
        {1'000'000'000, "1000000000"},
        {4'294'967'295, "4294967295"},
    };
    for (const Case& c : cases) {
        std::array<char, kDecimalBufferSize> buffer;
        // Filling with a visible character means the text compares equal only if FormatDecimal
        // writes its own terminator.
        buffer.fill('#');
        // The low word goes first and the high word second.
        FormatDecimal(static_cast<uint16_t>(c.value), static_cast<uint16_t>(c.value >> 16), buffer);
        EXPECT_EQ(std::string(buffer.data()), c.text);
    }
}

TEST(StringRoutines, FindSubstringFromAOneBasedStart) {
    struct Case {
        const char* haystack;
        size_t start;
        const char* needle;
        int at;  // -1: not found
    };
    const Case cases[] = {
        {"APap", 1, "p", 3},  // a one-character needle equal to the last character
        {"APap", 1, "a", 2},     {"0123456789", 1, "9", 9}, {"ABCABC", 2, "ABC", 3},
        {"ABCABC", 1, "CAB", 2}, {"ABC", 1, "ABCD", -1},  // longer than what is left
        {"ABC", 1, "", -1},      {"ABC", 4, "C", -1},     // empty remainder
        {"", 1, "A", -1},
    };
    for (const Case& c : cases) {
        const char* found = FindSubstring(c.haystack, c.start, c.needle);
        // The search start counts from one, but the returned pointer is measured from the
        // beginning of the whole string: ABC sought in ABCABC from 2 is found at offset 3.
        int at = found == nullptr ? -1 : static_cast<int>(found - c.haystack);
        EXPECT_EQ(at, c.at) << c.haystack << " / " << c.needle;
    }
}

TEST(StringRoutines, CopyAndAppendStayInsideTheDestination) {
    std::array<char, 8> buffer{};
    CopyString("C:\\DOS", buffer);
    EXPECT_EQ(TextLength(buffer.data()), 6u);
    // Six of the eight bytes are used, so one more character fits before the terminator.
    AppendString(buffer, "\\UTIL");
    EXPECT_EQ(std::string(buffer.data()), "C:\\DOS\\") << "cut to the buffer, terminated";
    CopyString("ABCDEFGHIJ", buffer);
    EXPECT_EQ(std::string(buffer.data()), "ABCDEFG");
}

}  // namespace
}  // namespace kestrelon
