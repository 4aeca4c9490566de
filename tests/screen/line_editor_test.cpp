#include "screen/line_editor.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/support/shell_test_pc.h"

namespace kestrelon {
namespace {

using shell_testing::ShellPc;
using shell_testing::TypeKeys;

enum class Variant { Field, FromStart, Digits };

struct EditCase {
    const char* name;
    Variant variant;
    std::string given;
    uint8_t width;
    uint8_t maxLength;
    std::string keys;
    std::string text;   // the buffer afterwards
    uint16_t endKey;    // the key word that ended the edit
    size_t tones;       // refusals
    std::string shown;  // the field's cells afterwards
};

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

const std::string kAlphabet64 = Repeat("abcdefgh", 8);

class LineEditor : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditor, EditsAsTheKeysSay) {
    const EditCase& c = GetParam();
    ShellPc pc;
    Shell& shell = *pc.shell;
    std::array<char, 80> buffer{};
    std::copy(c.given.begin(), c.given.end(), buffer.begin());
    std::span<char> field(buffer.data(), size_t{c.maxLength} + 1);
    if (c.given.size() > c.maxLength) {
        field = std::span<char>(buffer.data(), c.given.size() + 1);
    }
    TypeKeys(pc, c.keys);
    shell.video.attrCurrent = 0x70;
    const ScreenPos at{22, 9};
    FieldResult result =
        c.variant == Variant::FromStart ? EditFieldFromStart(shell, field, at, c.width, c.maxLength)
        : c.variant == Variant::Digits  ? EditDigits(shell, field, at, c.width, c.maxLength)
                                        : EditField(shell, field, at, c.width, c.maxLength);
    EXPECT_EQ(std::string(buffer.data()), c.text);
    EXPECT_EQ(result.length, c.text.size());
    EXPECT_EQ(result.key.word, c.endKey);
    EXPECT_EQ(pc.pc.Sound().Tones().size(), c.tones);
    EXPECT_EQ(pc.Page().Text(22, 9, 9 + c.width - 1), c.shown);
    EXPECT_EQ(pc.Page().Attrs(22, 9, 9 + c.width - 1), std::string(c.width, 'w'));
    EXPECT_TRUE(pc.keyboard.Done()) << "every key was read";
    EXPECT_EQ(ReadBios16(pc.pc.machine.memory, BiosField::CursorType), 0x2B0C) << "hidden again";
}

constexpr uint16_t kEnter = 0x1C0D;
constexpr uint16_t kEsc = 0x011B;

INSTANTIATE_TEST_SUITE_P(
    Cases, LineEditor,
    ::testing::Values(EditCase{"OneCellDefaultIsReplaced", Variant::FromStart, "N", 1, 1,
                               "Y<Enter>", "Y", kEnter, 0, "Y"},
                      EditCase{"SixtyFifthCharacterIsRefused", Variant::Field, "", 64, 64,
                               kAlphabet64 + "z<Enter>", kAlphabet64, kEnter, 1, kAlphabet64},
                      EditCase{"ScrollsLeftAsTheCursorPassesTheRightEdge", Variant::Field, "", 10,
                               64, "ABCDEFGHIJKL<Enter>", "ABCDEFGHIJKL", kEnter, 0, "CDEFGHIJKL"},
                      EditCase{"ScrollsBackAsTheCursorPassesTheLeftEdge", Variant::Field, "", 10,
                               64, "ABCDEFGHIJKL" + Repeat("<Left>", 12) + "<Enter>",
                               "ABCDEFGHIJKL", kEnter, 0, "ABCDEFGHIJ"},
                      EditCase{"GivenTextStartsScrolledToItsEnd", Variant::Field, "ABCDEFGHIJKL",
                               10, 64, "<Enter>", "ABCDEFGHIJKL", kEnter, 0, "CDEFGHIJKL"},
                      EditCase{"BackspaceAtTheEndOnlyMovesOntoTheLastCharacter", Variant::Field,
                               "ABC", 10, 64, "<BS><Enter>", "ABC", kEnter, 0, "ABC       "},
                      EditCase{"NextCharacterReplacesTheLastAfterBackspace", Variant::Field, "ABC",
                               10, 64, "<BS>X<Enter>", "ABX", kEnter, 0, "ABX       "},
                      EditCase{"SecondBackspaceCutsTheThirdCharacter", Variant::Field, "ABC", 10,
                               64, "<BS><BS><Enter>", "AB", kEnter, 0, "AB        "},
                      EditCase{"CursorIsOnTheSecondAfterTwoBackspaces", Variant::Field, "ABC", 10,
                               64, "<BS><BS>X<Enter>", "AX", kEnter, 0, "AX        "},
                      EditCase{"BackspaceAtTheStartEmptiesTheField", Variant::FromStart, "ABC", 10,
                               64, "<BS><Enter>", "", kEnter, 0, "          "},
                      EditCase{"TypingInTheMiddleCutsWhatFollows", Variant::Field, "ABCDEF", 10, 64,
                               "<Left><Left><Left><Left>X<Enter>", "ABX", kEnter, 0, "ABX       "},
                      EditCase{"RightStopsAtTheEndOfTheText", Variant::FromStart, "AB", 10, 64,
                               "<Right><Right><Right>X<Enter>", "ABX", kEnter, 0, "ABX       "},
                      EditCase{"SpaceEndsLikeEnter", Variant::Field, "", 10, 64, "AB<Space>", "AB",
                               0x3920, 0, "AB        "},
                      EditCase{"TabEndsKeepingTheText", Variant::Field, "AB", 10, 64, "<Tab>", "AB",
                               0x0F09, 0, "AB        "},
                      EditCase{"ShiftTabEndsKeepingTheText", Variant::Field, "AB", 10, 64,
                               "<ShiftTab>", "AB", 0x0F00, 0, "AB        "},
                      EditCase{"UpEmptiesTheBuffer", Variant::Field, "ABC", 10, 64, "<Up>", "",
                               0x4800, 0, "ABC       "},
                      EditCase{"DownEmptiesTheBuffer", Variant::Field, "ABC", 10, 64, "<Down>", "",
                               0x5000, 0, "ABC       "},
                      EditCase{"EscEmptiesTheBuffer", Variant::Field, "ABC", 10, 64, "D<Esc>", "",
                               kEsc, 0, "ABCD      "},
                      EditCase{"DigitsOnlyTakeDigits", Variant::Digits, "", 5, 5, "1a2<Enter>",
                               "12", kEnter, 1, "12   "},
                      EditCase{"OtherKeysAreIgnored", Variant::Field, "A", 5, 5, "<F1>B<Enter>",
                               "AB", kEnter, 0, "AB   "},
                      // A given text longer than the limit never grows.
                      EditCase{"TextPastTheLimitIsNotExtended", Variant::Field, "ABCDEFGH", 10, 5,
                               "X<Enter>", "ABCDEFGH", kEnter, 1, "ABCDEFGH  "}),
    [](const ::testing::TestParamInfo<EditCase>& param) { return std::string(param.param.name); });

TEST(LineEditorLimit, NeverWritesPastTheBufferWhateverTheLimitAsked) {
    ShellPc pc;
    std::array<char, 8> storage{};
    storage.fill('#');
    storage[0] = '\0';
    std::span<char> buffer(storage.data(), 4);  // room for three characters
    TypeKeys(pc, "ABCDE<Enter>");
    FieldResult result = EditField(*pc.shell, buffer, ScreenPos{22, 9}, 10, 64);
    EXPECT_EQ(std::string(storage.data()), "ABC");
    EXPECT_EQ(result.length, 3);
    EXPECT_EQ(storage[4], '#');
    EXPECT_EQ(pc.pc.Sound().Tones().size(), 2u);
}

}  // namespace
}  // namespace kestrelon
