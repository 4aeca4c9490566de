#include "resident/dispatch_key.h"

#include <gtest/gtest.h>

#include <string>

#include "browser/marks.h"
#include "browser/sort_settings.h"
#include "tests/browser/list_fixture.h"

namespace kestrelon {
namespace {

using shell_testing::ListFixture;

constexpr Key Word(uint16_t word) {
    return Key{word};
}

TEST(DispatchKey, TableCarriesEveryKeyOfTheShellInItsTestOrder) {
    const auto table = DispatchTable();
    ASSERT_EQ(table.size(), 25u);
    EXPECT_EQ(table[0].test, KeyTest::WholeKey);
    EXPECT_EQ(table[0].value, 0x7100) << "Alt+F10 first";
    EXPECT_EQ(table[1].value, 0x44) << "then F10";
    EXPECT_EQ(table.back().value, 0x0D) << "Enter last";
}

TEST(DispatchKey, LettersActInEitherCaseAndFunctionKeysOnlyUnmodified) {
    for (char letter : std::string_view("TFDMESPRCVL")) {
        const auto upper = static_cast<uint16_t>(letter);
        const auto lower = static_cast<uint16_t>(letter | 0x20);
        ASSERT_NE(CommandForKey(Word(upper)), nullptr) << letter;
        EXPECT_EQ(CommandForKey(Word(lower)), CommandForKey(Word(upper))) << letter;
    }
    EXPECT_EQ(CommandForKey(Word(0x1F73)), SortCommand) << "s";
    EXPECT_EQ(CommandForKey(Word(0x1F53)), SortCommand) << "S";
    EXPECT_EQ(CommandForKey(Word(0x0D2B)), MarkEntry) << "+";
    EXPECT_EQ(CommandForKey(Word(0x4E2B)), MarkEntry) << "keypad +";
    EXPECT_EQ(CommandForKey(Word(0x0C2D)), UnmarkEntry) << "-, tested before Enter's 0Dh";
    EXPECT_EQ(CommandForKey(Word(0x3B00)), ReadDirectory) << "F1";
    EXPECT_EQ(CommandForKey(Word(0x320D)), CommandForKey(Word(0x1C0D))) << "Ctrl+M acts as Enter";

    // Alt+T, a digit, Shift+F1, Ctrl+F1, Alt+F1, Ctrl+F10, letters with no command.
    const uint16_t unassigned[] = {0x1400, 0x0635, 0x5400, 0x5E00, 0x6800,
                                   0x6700, 0x1071, 0x2D78, 0x0000};
    for (uint16_t word : unassigned) {
        EXPECT_EQ(CommandForKey(Word(word)), nullptr) << std::hex << word;
    }
}

class DispatchInTheLoop : public ListFixture {};

TEST_F(DispatchInTheLoop, UnassignedKeysChangeNothingAndSoundNothing) {
    MakeFiles(5);
    Run();
    std::vector<std::string> before;
    for (int row = 0; row < 25; ++row) {
        before.push_back(Page().Text(row) + Page().Attrs(row));
    }
    Type("5qx;Z");
    Run();
    for (int row = 0; row < 25; ++row) {
        EXPECT_EQ(Page().Text(row) + Page().Attrs(row), before[static_cast<size_t>(row)]) << row;
    }
    EXPECT_EQ(Tones(), 0u);
}

TEST_F(DispatchInTheLoop, PlusAndMinusMarkFromTheKeyboardAndF1ReadsAgain) {
    MakeFiles(5);
    Type("<Right>+<Right>+-");
    Press(ScanNumber(KeyScan::F1));
    Type("<Right>+");
    Run();
    // '-' takes the second mark back, F1 clears the first, and the last '+' marks anew.
    EXPECT_EQ(shell.entries.markedCount, 1);
    EXPECT_EQ(Page().Text(4, 18, 18), "+");
    EXPECT_EQ(Page().Text(4, 33, 33), " ");
}

}  // namespace
}  // namespace kestrelon
