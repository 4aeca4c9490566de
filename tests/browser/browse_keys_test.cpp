#include "browser/browse_keys.h"

#include <gtest/gtest.h>

#include "browser/marks.h"
#include "tests/browser/list_fixture.h"

namespace kestrelon {
namespace {

using shell_testing::Cell;
using shell_testing::ListFixture;

class BrowseKeysTest : public ListFixture {};

// 12 entries spread 3, 3, 2, 2, 2: every step stays on the page and wraps.
TEST_F(BrowseKeysTest, CursorStepsOnABalancedPageWrapInColumnAndReadingOrder) {
    MakeFiles(12);
    Show();
    const struct {
        Cell from;
        uint8_t key;
        Cell to;
    } cases[] = {
        {{1, 2}, ScanNumber(KeyScan::Right), {0, 0}},  // the last entry in reading order
        {{4, 1}, ScanNumber(KeyScan::Down), {0, 0}},   // the last entry in column order
        {{0, 0}, ScanNumber(KeyScan::Up), {4, 1}},
        {{0, 0}, ScanNumber(KeyScan::Left), {1, 2}},
        {{0, 2}, ScanNumber(KeyScan::Down), {1, 0}},  // on down the next column
        {{1, 0}, ScanNumber(KeyScan::Up), {0, 2}},
        {{4, 0}, ScanNumber(KeyScan::Right), {0, 1}},  // on to the next row
        {{0, 1}, ScanNumber(KeyScan::Left), {4, 0}},
        {{0, 2}, ScanNumber(KeyScan::Right), {1, 2}},
        {{2, 1}, ScanNumber(KeyScan::Right), {3, 1}},
        {{3, 1}, ScanNumber(KeyScan::Home), {0, 0}},
        {{3, 1}, ScanNumber(KeyScan::End), {4, 1}},
    };
    for (const auto& c : cases) {
        PutCursor(c.from.first, c.from.second);
        ShowCursorBar(shell);
        Press(c.key);
        Browse();
        EXPECT_EQ(Cursor(), c.to) << "from " << c.from.first << "," << c.from.second << " key "
                                  << int(c.key);
    }
    EXPECT_EQ(Tones(), 0u) << "moves never sound";
}

TEST_F(BrowseKeysTest, ControlKeysAndBackspaceMoveAsTheArrows) {
    MakeFiles(12);
    Show();
    const struct {
        Cell from;
        char key;  // the key word of Ctrl with this letter: its control character alone
        Cell to;
    } cases[] = {
        {{0, 0}, 'k', {4, 1}},
        {{0, 2}, 'j', {1, 0}},
        {{2, 1}, 'h', {1, 1}},
        {{0, 0}, 'l', {1, 0}},
    };
    for (const auto& c : cases) {
        PutCursor(c.from.first, c.from.second);
        PushBackKey(shell, Key{static_cast<uint16_t>(c.key - 'a' + 1)});
        Browse();
        EXPECT_EQ(Cursor(), c.to) << c.key;
    }
    PutCursor(2, 1);
    Press(ScanNumber(KeyScan::Backspace));
    Browse();
    EXPECT_EQ(Cursor(), (Cell{1, 1}));
}

TEST_F(BrowseKeysTest, PgDnKeepsTheCellOrTakesTheEntryBeforeItInReadingOrder) {
    MakeFiles(85 + 20);
    Show();
    PutCursor(3, 10);
    Press(ScanNumber(KeyScan::PgDn));
    Browse();
    EXPECT_EQ(shell.list.pageIndex, 1);
    EXPECT_EQ(Cursor(), (Cell{4, 3})) << "a last page of 20 holds 4 a column";
    EXPECT_EQ(shell.list.currentEntry, shell.entries.entryOrder[85 + 19]);

    PutCursor(1, 2);
    Press(ScanNumber(KeyScan::PgUp));
    Browse();
    EXPECT_EQ(shell.list.pageIndex, 0);
    EXPECT_EQ(Cursor(), (Cell{1, 2}));
    EXPECT_EQ(Tones(), 0u);
}

TEST_F(BrowseKeysTest, PagingPastEitherEndSoundsTheStandardToneAndStays) {
    MakeFiles(85);
    Show();
    PutCursor(2, 5);
    Press(ScanNumber(KeyScan::PgDn));
    Press(ScanNumber(KeyScan::PgUp));
    Browse();
    EXPECT_EQ(shell.list.pageIndex, 0);
    EXPECT_EQ(Cursor(), (Cell{2, 5}));
    const auto& tones = pc.pc.Sound().Tones();
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_EQ(tones[0].divisor, 0x0400u);
    EXPECT_EQ(tones[1].divisor, 0x0400u);
}

// An empty table: nothing to move to, no bar, a blank information line, and nothing hangs.
TEST_F(BrowseKeysTest, EmptyListTakesEveryKeyWithoutMovingOrReadingAnEntry) {
    Show();
    ASSERT_EQ(shell.entries.entryCount, 0);
    for (uint8_t key :
         {ScanNumber(KeyScan::Up), ScanNumber(KeyScan::Down), ScanNumber(KeyScan::Left),
          ScanNumber(KeyScan::Right), ScanNumber(KeyScan::Home), ScanNumber(KeyScan::End)}) {
        Press(key);
    }
    Browse();
    EXPECT_EQ(Cursor(), (Cell{0, 0}));
    EXPECT_EQ(shell.list.currentEntry, nullptr);
    EXPECT_EQ(std::string(shell.list.currentName.data()), "");
    EXPECT_EQ(Tones(), 0u);
    auto page = Page();
    EXPECT_EQ(page.Text(2, 3, 76), std::string(74, ' '));
    EXPECT_EQ(page.Attrs(2, 3, 76), std::string(74, 'B'));
    EXPECT_EQ(page.Attrs(4, 3, 16), std::string(14, 'b')) << "no bar";

    Press(ScanNumber(KeyScan::PgDn));
    Press(ScanNumber(KeyScan::PgUp));
    Browse();
    EXPECT_EQ(Tones(), 2u) << "the only page is both first and last";

    UnmarkEntry(shell);
    EXPECT_EQ(Tones(), 2u);
    MarkEntry(shell);
    ASSERT_EQ(Tones(), 3u);
    EXPECT_EQ(pc.pc.Sound().Tones().back().divisor, 0x0200u);
    EXPECT_EQ(shell.entries.markedCount, 0);
}

TEST_F(BrowseKeysTest, MarksStayAcrossPagesAndDirectoriesRefuseWithTheShortHighTone) {
    std::filesystem::create_directory(pc.driveC.Path() / "A_DIR");
    MakeFiles(99);
    Show();
    MarkEntry(shell);  // the directory sorts first
    ASSERT_EQ(Tones(), 1u);
    EXPECT_EQ(pc.pc.Sound().Tones()[0].divisor, 0x0200u);
    EXPECT_EQ(shell.entries.markedCount, 0);

    PutCursor(1, 0);
    ShowCursorBar(shell);
    MarkEntry(shell);
    MarkEntry(shell);  // already marked: nothing more
    EXPECT_EQ(shell.entries.markedCount, 1);
    EXPECT_EQ(Page().Text(4, 18, 18), "+");
    EXPECT_EQ(Page().Attrs(4, 18, 31), std::string(14, 'w')) << "the bar keeps its colour";

    Press(ScanNumber(KeyScan::PgDn));
    Press(ScanNumber(KeyScan::PgUp));
    Browse();
    EXPECT_EQ(Page().Text(4, 18, 31), "+F016     TXT ");
    EXPECT_EQ(shell.entries.markedCount, 1);

    PutCursor(1, 0);
    UnmarkEntry(shell);
    UnmarkEntry(shell);
    EXPECT_EQ(shell.entries.markedCount, 0) << "never below zero";
    EXPECT_EQ(Page().Text(4, 18, 18), " ");
    EXPECT_EQ(Tones(), 1u);
}

TEST_F(BrowseKeysTest, OtherKeysComeBackWithTheBarShown) {
    MakeFiles(3);
    Show();
    Press(ScanNumber(KeyScan::Right));
    Type("q");
    EXPECT_EQ(BrowseKeys(shell).Ascii(), 'q');
    EXPECT_EQ(Cursor(), (Cell{1, 0}));
    EXPECT_EQ(Page().Attrs(4, 18, 31), std::string(14, 'w'));
}

}  // namespace
}  // namespace kestrelon
