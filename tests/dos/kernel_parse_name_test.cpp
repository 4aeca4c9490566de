// Function 29h through INT 21h: the control block written at ES:DI, AL, and SI moved past the
// name, for the option bits and the DOS 8.3 rules.
#include "tests/dos/kernel_test_machine.h"

namespace kestrelon::testing {
namespace {

constexpr FarPtr kText{kScratch, 0x0000};
constexpr FarPtr kFcb{kScratch, 0x0100};

struct ParseCase {
    const char* text;
    uint8_t options;
    const char* before;  // drive byte as a digit, then 11 name bytes
    const char* fcb;     // expected the same way
    uint8_t al;
    uint16_t consumed;
};

class KernelParseName : public KernelTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(KernelParseName, FillsTheControlBlock) {
    const ParseCase& row = GetParam();
    Put(kText, row.text);
    for (uint16_t i = 0; i < 12; ++i) {
        uint8_t byte = static_cast<uint8_t>(row.before[i]);
        machine.memory.Write8(kFcb + i, i == 0 ? static_cast<uint8_t>(byte - '0') : byte);
    }
    machine.cpu.ds = kText.segment;
    machine.cpu.si = kText.offset;
    machine.cpu.es = kFcb.segment;
    machine.cpu.di = kFcb.offset;
    Registers& r = Call(static_cast<uint16_t>(0x2900 | row.options));
    std::string fcb;
    fcb += static_cast<char>('0' + machine.memory.Read8(kFcb));
    for (uint16_t i = 1; i < 12; ++i) {
        fcb += static_cast<char>(machine.memory.Read8(kFcb + i));
    }
    EXPECT_EQ(fcb, row.fcb);
    EXPECT_EQ(r.ax.Low(), row.al);
    EXPECT_EQ(r.si, row.consumed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KernelParseName,
    ::testing::Values(
        // F7h: separators skipped, drive kept, blank extension when the text has none.
        ParseCase{"readme.txt", 0xF7, "3OLDNAME OLD", "3README  TXT", 0x00, 10},
        ParseCase{"  ;,readme", 0xF7, "3OLDNAME OLD", "3README     ", 0x00, 10},
        ParseCase{"D:list.dat", 0xF7, "3OLDNAME OLD", "4LIST    DAT", 0x00, 10},
        ParseCase{".", 0xF7, "0OLDNAME OLD", "0OLDNAME    ", 0x00, 1},
        ParseCase{"*.*", 0xF7, "0           ", "0???????????", 0x01, 3},
        ParseCase{"ab*.c*", 0xF7, "0           ", "0AB??????C??", 0x01, 6},
        ParseCase{"a?c.txt", 0xF7, "0           ", "0A?C     TXT", 0x01, 7},
        ParseCase{"longfilename.text", 0xF7, "0           ", "0LONGFILETEX", 0x00, 17},
        ParseCase{"name.ext rest", 0xF7, "0           ", "0NAME    EXT", 0x00, 8},
        ParseCase{"Q:x", 0xF7, "0           ", "AX          ", 0xFF, 3},
        // No option bits: separators stay, drive and name blanked.
        ParseCase{";abc", 0x00, "3OLDNAME OLD", "0           ", 0x00, 0},
        ParseCase{"abc", 0x00, "3OLDNAME OLD", "0ABC        ", 0x00, 3},
        // Bit 3: an extension missing from the text is kept.
        ParseCase{"abc", 0x08, "0OLDNAME OLD", "0ABC     OLD", 0x00, 3}));

}  // namespace
}  // namespace kestrelon::testing
