#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/bios/bios_fixture.h"

namespace kestrelon {
namespace {

using testing::BiosPc;

struct KeyCase {
    std::string name;
    std::vector<uint8_t> codes;
    std::vector<uint16_t> words;
};

// Make and break codes in the order a keyboard sends them, and the key words they leave.
const std::vector<KeyCase> kKeyCases = {
    {"Enter", {0x1C, 0x9C}, {0x1C0D}},
    {"Esc", {0x01, 0x81}, {0x011B}},
    {"Backspace", {0x0E, 0x8E}, {0x0E08}},
    {"Tab", {0x0F, 0x8F}, {0x0F09}},
    {"ShiftTab", {0x2A, 0x0F, 0x8F, 0xAA}, {0x0F00}},
    {"RightShiftTab", {0x36, 0x0F, 0x8F, 0xB6}, {0x0F00}},
    {"CtrlEnter", {0x1D, 0x1C, 0x9C, 0x9D}, {0x1C0A}},
    {"F1AndF10", {0x3B, 0xBB, 0x44, 0xC4}, {0x3B00, 0x4400}},
    {"ShiftF1", {0x2A, 0x3B, 0xBB, 0xAA}, {0x5400}},
    {"CtrlF1", {0x1D, 0x3B, 0xBB, 0x9D}, {0x5E00}},
    {"AltF1AndF10", {0x38, 0x3B, 0xBB, 0x44, 0xC4, 0xB8}, {0x6800, 0x7100}},
    {"AltLetter", {0x38, 0x14, 0x94, 0xB8}, {0x1400}},
    {"Letter", {0x1E, 0x9E}, {0x1E61}},
    {"ShiftLetter", {0x2A, 0x1E, 0x9E, 0xAA}, {0x1E41}},
    {"CapsLetter", {0x3A, 0xBA, 0x1E, 0x9E}, {0x1E41}},
    {"CapsShiftLetter", {0x3A, 0xBA, 0x2A, 0x1E, 0x9E, 0xAA}, {0x1E61}},
    {"CapsLeavesDigits", {0x3A, 0xBA, 0x02, 0x82}, {0x0231}},
    {"ShiftDigit", {0x2A, 0x02, 0x82, 0xAA}, {0x0221}},
    {"Punctuation", {0x27, 0xA7, 0x2A, 0x27, 0xA7, 0x35, 0xB5, 0xAA}, {0x273B, 0x273A, 0x353F}},
    {"CtrlLetters", {0x1D, 0x25, 0x23, 0x24, 0x26, 0x9D}, {0x250B, 0x2308, 0x240A, 0x260C}},
    {"CursorKeys",
     {0x47, 0x4F, 0x49, 0x51, 0x52, 0xD2, 0x53, 0x48, 0x50, 0x4B, 0x4D},
     {0x4700, 0x4F00, 0x4900, 0x5100, 0x5200, 0x5300, 0x4800, 0x5000, 0x4B00, 0x4D00}},
    {"NumLockGivesDigits", {0x45, 0xC5, 0x47, 0x52, 0x53}, {0x4737, 0x5230, 0x532E}},
    {"ShiftGivesDigits", {0x2A, 0x47, 0x4C, 0xAA}, {0x4737, 0x4C35}},
    {"NumLockAndShiftGiveCursor", {0x45, 0xC5, 0x2A, 0x47, 0xAA}, {0x4700}},
    {"GreyKeyIgnoresNumLock", {0x45, 0xC5, 0xE0, 0x47, 0xE0, 0xC7}, {0x4700}},
    {"GreyKeyFakeShiftIgnored", {0xE0, 0x2A, 0xE0, 0x48, 0xE0, 0xC8, 0xE0, 0xAA}, {0x4800}},
    {"CtrlInsGivesNothing", {0x1D, 0x52, 0xD2, 0x9D}, {}},
    {"CtrlAndInsAloneGiveNothing", {0x1D, 0x9D}, {}},
    {"AltEscGivesNothing", {0x38, 0x01, 0x81, 0xB8}, {}},
    {"KeyTheXtLacks", {0x57, 0xD7}, {}},
    {"AltKeypadNumber", {0x38, 0x4D, 0xCD, 0x4C, 0xCC, 0xB8}, {0x0041}},
    {"TypematicRepeat", {0x1E, 0x1E, 0x1E, 0x9E}, {0x1E61, 0x1E61, 0x1E61}},
    {"CtrlAltDelGivesNothing", {0x1D, 0x38, 0x53, 0xD3, 0xB8, 0x9D}, {}},
};

void PrintTo(const KeyCase& keyCase, std::ostream* out) {
    *out << keyCase.name;
}

std::string CaseName(const ::testing::TestParamInfo<KeyCase>& param) {
    return param.param.name;
}

class KeyWords : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyWords, ScanCodesGiveTheXtKeyWords) {
    BiosPc pc;
    pc.keyboard.PushScanCodes(GetParam().codes);
    pc.machine.DeliverPendingInterrupts();
    EXPECT_EQ(pc.DrainKeys(), GetParam().words);
    EXPECT_FALSE(pc.keyboard.HasLatchedCode()) << "every code acknowledged";
}

INSTANTIATE_TEST_SUITE_P(Bios, KeyWords, ::testing::ValuesIn(kKeyCases), CaseName);

TEST(BiosKeyboard, ShiftStateFollowsMakeAndBreakAndLocksToggleOncePerPress) {
    BiosPc pc;
    pc.Type({0x1D, 0x38});
    EXPECT_EQ(pc.Byte(BiosField::ShiftFlags), 0x0C);
    pc.Type({0x9D, 0xB8});
    EXPECT_EQ(pc.Byte(BiosField::ShiftFlags), 0x00);

    pc.Type({0x3A, 0x3A, 0x3A});  // held: repeats do not toggle again
    EXPECT_EQ(pc.Byte(BiosField::ShiftFlags), 0x40);
    EXPECT_EQ(pc.Byte(BiosField::ShiftFlags2), 0x40);
    pc.Type({0xBA, 0x3A, 0xBA});
    EXPECT_EQ(pc.Byte(BiosField::ShiftFlags), 0x00);

    pc.Type({0x52, 0xD2});  // Ins toggles the insert state
    EXPECT_EQ(pc.Byte(BiosField::ShiftFlags), 0x80);
    pc.Type({0x1D, 0x52, 0xD2, 0x9D});  // Ctrl+Ins does not
    EXPECT_EQ(pc.Byte(BiosField::ShiftFlags), 0x80);

    pc.machine.cpu.ax = 0x0200;
    pc.machine.Interrupt(0x16);
    EXPECT_EQ(pc.machine.cpu.ax.Low(), 0x80);
}

TEST(BiosKeyboard, CtrlBreakEmptiesTheBufferSetsTheFlagAndCallsInt1B) {
    BiosPc pc;
    int breaks = 0;
    pc.machine.PlaceHandler(FarPtr{0x5000, 0}, [&](Machine&) { ++breaks; });
    pc.machine.SetVector(0x1B, FarPtr{0x5000, 0});
    pc.Type({0x1E, 0x9E, 0x30, 0xB0});
    pc.Type({0x1D, 0x46, 0xC6, 0x9D});
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(pc.Byte(BiosField::BreakFlag) & 0x80, 0x80);
    EXPECT_EQ(pc.DrainKeys(), std::vector<uint16_t>{0x0000})
        << "typed keys gone, the break word left";
    EXPECT_EQ(pc.Byte(BiosField::ShiftFlags) & 0x10, 0) << "Scroll Lock not toggled";
}

TEST(BiosKeyboard, FullBufferBeepsAndDropsTheKey) {
    BiosPc pc;
    for (int i = 0; i < 16; ++i) {
        pc.Type({0x1E, 0x9E});
    }
    std::vector<uint16_t> keys = pc.DrainKeys();
    EXPECT_EQ(keys.size(), 15u);
    ASSERT_EQ(pc.speaker.Tones().size(), 1u);
    EXPECT_GT(pc.speaker.Tones()[0].lengthMs, 0u);
    pc.Type({0x30, 0xB0});
    EXPECT_EQ(pc.DrainKeys(), std::vector<uint16_t>{0x3062}) << "the ring works on after a wrap";
}

TEST(BiosKeyboard, KeyStatusPeeksWithoutRemoving) {
    BiosPc pc;
    pc.machine.cpu.ax = 0x0100;
    pc.machine.Interrupt(0x16);
    EXPECT_TRUE(pc.machine.cpu.Test(Flag::Zero));
    pc.Type({0x1C, 0x9C});
    for (int i = 0; i < 2; ++i) {
        pc.machine.cpu.ax = 0x1100;
        pc.machine.Interrupt(0x16);
        EXPECT_FALSE(pc.machine.cpu.Test(Flag::Zero));
        EXPECT_EQ(pc.machine.cpu.ax, 0x1C0D);
    }
}

// A host that types a key the first time the machine waits.
class TypingHost : public MachineHost {
  public:
    explicit TypingHost(KeyboardController& keyboard) : keyboard_(keyboard) {}
    void WaitForEvent(Machine& machine, std::optional<Nanoseconds> deadline) override {
        ++waits;
        sawInterruptsEnabled = machine.InterruptsEnabled();
        EXPECT_FALSE(deadline.has_value());
        machine.Advance(Nanoseconds{1'000'000});
        const uint8_t codes[] = {0x2C, 0xAC};
        keyboard_.PushScanCodes(codes);
    }
    int waits = 0;
    bool sawInterruptsEnabled = false;

  private:
    KeyboardController& keyboard_;
};

TEST(BiosKeyboard, ReadKeyWaitsInIdleWithInterruptsEnabled) {
    BiosPc pc;
    TypingHost host(pc.keyboard);
    pc.machine.SetHost(&host);
    pc.machine.DisableInterrupts();  // a caller with IF clear still gets its key
    pc.machine.cpu.ax = 0x0000;
    pc.machine.Interrupt(0x16);
    EXPECT_EQ(pc.machine.cpu.ax, 0x2C7A);
    EXPECT_EQ(host.waits, 1);
    EXPECT_TRUE(host.sawInterruptsEnabled);
    EXPECT_FALSE(pc.machine.InterruptsEnabled()) << "IRET gives the caller its IF back";
}

TEST(BiosKeyboard, ReadKeyWithNothingToWaitForIsADeadlockNotAHang) {
    BiosPc pc;
    pc.machine.cpu.ax = 0x0000;
    EXPECT_THROW(pc.machine.Interrupt(0x16), MachineDeadlock);
}

TEST(BiosKeyboard, HookReadingPort60hBeforeTheBiosSeesTheSameCode) {
    BiosPc pc;
    FarPtr bios = pc.machine.GetVector(0x09);
    std::vector<uint8_t> seen;
    pc.machine.PlaceHandler(FarPtr{0x5000, 0}, [&](Machine& m) {
        seen.push_back(m.In(0x60));
        m.SimulateInterrupt(bios);
    });
    pc.machine.SetVector(0x09, FarPtr{0x5000, 0});
    pc.Type({0x1D, 0x52, 0xD2, 0x9D, 0x1E, 0x9E});
    EXPECT_EQ(seen, (std::vector<uint8_t>{0x1D, 0x52, 0xD2, 0x9D, 0x1E, 0x9E}));
    EXPECT_EQ(pc.DrainKeys(), std::vector<uint16_t>{0x1E61});
}

}  // namespace
}  // namespace kestrelon
