#include "resident/parse_switches.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrelon {
namespace {

struct Expected {
    bool executeOnly = false;
    bool blanking = false;
    bool blackAndWhite = false;
    bool sorted = true;
    SortKeyChoice key = SortKeyChoice::FileName;
    SortOrderChoice order = SortOrderChoice::Ascending;
    uint16_t keyOffset = 9;
};

Settings Parse(std::string_view tail) {
    Settings settings;
    ParseSwitches(tail, settings);
    return settings;
}

TEST(ParseSwitches, EveryLetterAnywhereInEitherCaseTakesEffectInOrder) {
    using K = SortKeyChoice;
    using O = SortOrderChoice;
    const struct {
        std::string_view tail;
        Expected expected;
    } cases[] = {
        {"", {}},
        {" X", {.executeOnly = true}},
        {"/x", {.executeOnly = true}},
        {"-X", {.executeOnly = true}},
        {" t b", {.blanking = true, .blackAndWhite = true}},
        {" DATA", {.blanking = true, .order = O::Ascending}},  // D, A, T: the later A wins
        {" S", {.key = K::Size, .keyOffset = 2}},
        {" N S", {.sorted = false, .key = K::Size, .keyOffset = 2}},
        {" S N", {.sorted = false, .key = K::None, .keyOffset = 2}},
        {" N F", {.sorted = false, .key = K::FileName}},
        {" F N", {.sorted = false, .key = K::None}},
        {" e", {.key = K::Extension, .keyOffset = 17}},
        {" C D", {.key = K::CreationDate, .order = O::Descending, .keyOffset = 6}},
        {" 12/?\t", {}},  // no switch letter among them
        {" Q Z\rX", {}},  // the tail ends at the carriage return
        {" --help", {.blanking = false, .key = K::Extension, .keyOffset = 17}},  // E wins last
    };
    for (const auto& c : cases) {
        const Settings s = Parse(c.tail);
        const Expected& e = c.expected;
        SCOPED_TRACE(std::string(c.tail));
        EXPECT_EQ(s.executeOnly == kFlagSet, e.executeOnly);
        EXPECT_EQ(s.blankingEnabled == kFlagSet, e.blanking);
        EXPECT_EQ(s.compositeBW == kFlagSet, e.blackAndWhite);
        EXPECT_EQ(s.monoMode == kFlagSet, e.blackAndWhite);
        EXPECT_EQ(s.sort.sortEnabled == kFlagSet, e.sorted);
        EXPECT_EQ(s.sort.sortKeyChoice, e.key);
        EXPECT_EQ(s.sort.sortOrderChoice, e.order);
        EXPECT_EQ(s.sort.sortDescending, e.order == O::Descending ? 1 : 0);
        EXPECT_EQ(s.sort.sortKeyOffset, e.keyOffset);
    }
}

TEST(ParseSwitches, KeysSetTheirComparisonAndLength) {
    Settings s = Parse("E");
    EXPECT_EQ(s.sort.sortCompare, SortCompare::Text);
    EXPECT_EQ(s.sort.sortKeyLength, 3);
    s = Parse("C");
    EXPECT_EQ(s.sort.sortCompare, SortCompare::Numeric);
    s = Parse("SF");
    EXPECT_EQ(s.sort.sortCompare, SortCompare::Text);
    EXPECT_EQ(s.sort.sortKeyLength, 11);
}

// The PSP's tail: its length byte bounds it even without a carriage return.
TEST(CommandTail, BoundedByTheLengthByteAndTheCarriageReturn) {
    Memory memory;
    const uint16_t psp = 0x1000;
    auto write = [&](uint8_t length, std::string_view bytes) {
        memory.Write8(FarPtr{psp, 0x80}, length);
        for (size_t i = 0; i < bytes.size(); ++i) {
            memory.Write8(FarPtr{psp, static_cast<uint16_t>(0x81 + i)},
                          static_cast<uint8_t>(bytes[i]));
        }
    };
    std::string storage;
    write(2, " NX");  // no CR: the X lies past the length
    EXPECT_EQ(CommandTailAt(memory, psp, storage), " N");
    write(4, " T\rX");
    EXPECT_EQ(CommandTailAt(memory, psp, storage), " T");
    write(0xFF, std::string(127, 'a'));  // a length past the PSP's 127 bytes
    EXPECT_EQ(CommandTailAt(memory, psp, storage).size(), 127u);
}

}  // namespace
}  // namespace kestrelon
