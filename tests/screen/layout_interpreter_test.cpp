#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "data/help_layout.h"
#include "resident/shell.h"
#include "screen/layout.h"
#include "tests/support/shell_test_pc.h"

namespace kestrelon {
namespace {

using shell_testing::ShellPc;

constexpr uint8_t kEnd = 0xFE;
constexpr uint8_t Row(int row) {
    return static_cast<uint8_t>(0x64 + row);
}
// Bytes of video memory just past the page, which no layout may touch.
constexpr uint16_t kGuardBytes = 96;
constexpr uint8_t kGuard = 0xA5;

struct Cell {
    int row;
    int column;
    uint8_t character;
    uint8_t attribute;
};

class Layout : public ::testing::Test {
  protected:
    Layout() {
        for (uint16_t i = 0; i < kGuardBytes; ++i) {
            memory().Write8(Guard(i), kGuard);
        }
    }
    Memory& memory() { return pc.pc.machine.memory; }
    FarPtr Guard(uint16_t i) const {
        return FarPtr{shell.video.videoSegment, static_cast<uint16_t>(kTextScreenBytes + i)};
    }
    bool GuardIntact() {
        for (uint16_t i = 0; i < kGuardBytes; ++i) {
            if (memory().Read8(Guard(i)) != kGuard) {
                return false;
            }
        }
        return true;
    }
    // The page holds exactly these cells, and blanks in attrNormal everywhere else.
    void ExpectPage(const std::vector<Cell>& cells) {
        screen_text::Page page = pc.Page();
        for (int row = 0; row < kScreenRows; ++row) {
            for (int column = 0; column < kScreenColumns; ++column) {
                Cell expected{row, column, kBlank, shell.video.attrNormal};
                for (const Cell& cell : cells) {
                    if (cell.row == row && cell.column == column) {
                        expected = cell;
                    }
                }
                EXPECT_EQ(page.Char(row, column), expected.character) << row << "," << column;
                EXPECT_EQ(page.Attr(row, column), expected.attribute) << row << "," << column;
            }
        }
    }

    ShellPc pc;
    Shell& shell = *pc.shell;
};

struct LayoutCase {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<Cell> cells;  // attributes given as 07h: the page's attrNormal
};

TEST_F(Layout, PositionsAreLinearAndNothingPastThePageIsWritten) {
    const uint8_t n = 0x07;
    const LayoutCase cases[] = {
        {"a text naming column 80 writes the next row's first cell",
         {kEnd, Row(3), 80, 81, 'A', 'B', kEnd, kEnd},
         {{4, 0, 'A', n}, {4, 1, 'B', n}}},
        {"a row run crosses into the next row",
         {'x', 0, 78, 81, kEnd, kEnd, kEnd},
         {{0, 78, 'x', n}, {0, 79, 'x', n}, {1, 0, 'x', n}, {1, 1, 'x', n}}},
        {"a vertical character runs down its column and stops at the page's end",
         {0xB3, 5, 23, 30, kEnd, kEnd, kEnd},
         {{23, 5, 0xB3, n}, {24, 5, 0xB3, n}}},
        {"a group takes every range up to the next character",
         {0xCD, 2, 1, 2, 10, 10, 0xBA, 7, 0, 0, kEnd, kEnd, kEnd},
         {{2, 1, 0xCD, n}, {2, 2, 0xCD, n}, {2, 10, 0xCD, n}, {0, 7, 0xBA, n}}},
        {"a text on row 24 loses what lies past column 79",
         {kEnd, Row(24), 78, 81, 'W', 'X', 'Y', 'Z', kEnd, kEnd},
         {{24, 78, 'W', n}, {24, 79, 'X', n}}},
        {"attributes past the last cell are dropped",
         {kEnd, kEnd, Row(24), 78, 90, 0x4F, kEnd},
         {{24, 78, kBlank, 0x4F}, {24, 79, kBlank, 0x4F}}},
        {"texts and attributes on several rows",
         {kEnd, Row(1), 0, 1, 'O', 'K', Row(2), 5, 5, '!', kEnd, Row(1), 1, 1, 0x70, kEnd},
         {{1, 0, 'O', n}, {1, 1, 'K', 0x70}, {2, 5, '!', n}}},
        {"a stream cut inside a text keeps what came before",
         {kEnd, Row(0), 0, 4, 'A', 'B'},
         {{0, 0, 'A', n}, {0, 1, 'B', n}}},
        {"a stream cut inside a range writes nothing of it", {'x', 0, 3}, {}},
        {"a text whose last column lies before its first ends the layout",
         {kEnd, Row(0), 5, 3, 'A', kEnd, Row(0), 0, 79, 0x4F, kEnd},
         {}},
        {"a byte above the last row selector ends the layout",
         {kEnd, Row(0), 0, 0, 'A', 0x7D, 1, 1, 'B', kEnd, kEnd},
         {{0, 0, 'A', n}}},
        {"an empty stream leaves the blank page", {}, {}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        DrawLayout(shell, c.bytes);
        ExpectPage(c.cells);
        EXPECT_TRUE(GuardIntact());
    }
}

TEST_F(Layout, DisplayIsSwitchedOnAtTheEndUnlessTheCallerDrawsInABatch) {
    const std::vector<uint8_t> bytes = {kEnd, Row(0), 0, 0, 'A', kEnd, kEnd};
    DrawLayout(shell, bytes);
    EXPECT_EQ(shell.video.videoOff, kFlagClear);

    shell.draw.batchDraw = kFlagSet;
    DrawLayout(shell, bytes);
    EXPECT_EQ(shell.video.videoOff, kFlagSet) << "the caller switches it on";
    EXPECT_EQ(pc.Page().Char(0, 0), 'A');
}

TEST_F(Layout, TruncatedHelpLayoutDrawsOnlyCellsOfTheWholeScreen) {
    ScreenLayout whole = HelpLayout();
    DrawLayout(shell, whole);
    std::vector<uint8_t> full(kScreenCells);
    for (int cell = 0; cell < kScreenCells; ++cell) {
        full[cell] = pc.Page().Char(cell / kScreenColumns, cell % kScreenColumns);
    }
    for (size_t length = 0; length < whole.size(); ++length) {
        DrawLayout(shell, whole.first(length));
        ASSERT_TRUE(GuardIntact()) << length;
        for (int cell = 0; cell < kScreenCells; ++cell) {
            uint8_t character = pc.Page().Char(cell / kScreenColumns, cell % kScreenColumns);
            ASSERT_TRUE(character == kBlank || character == full[cell])
                << "length " << length << ", cell " << cell;
        }
    }
}

TEST_F(Layout, RandomStreamsNeverWriteOutsideThePage) {
    std::mt19937 random(20240229);
    std::uniform_int_distribution<int> length(0, 96);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> small(0, 0x6F);  // mostly positions and selectors
    for (int run = 0; run < 3000; ++run) {
        std::vector<uint8_t> bytes(static_cast<size_t>(length(random)));
        for (uint8_t& b : bytes) {
            b = static_cast<uint8_t>(random() % 4 == 0 ? byte(random) : small(random));
        }
        DrawLayout(shell, bytes);
        ASSERT_TRUE(GuardIntact()) << "run " << run;
    }
}

}  // namespace
}  // namespace kestrelon
