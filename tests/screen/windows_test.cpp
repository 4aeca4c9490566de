#include "screen/windows.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "browser/directory_reading.h"
#include "screen/draw_primitives.h"
#include "tests/support/shell_test_pc.h"

namespace kestrelon {
namespace {

using shell_testing::ShellPc;

class MainFrame : public ::testing::TestWithParam<std::pair<Adapter, const char*>> {};

TEST_P(MainFrame, MatchesTheLayoutCellForCell) {
    ShellPc pc(GetParam().first);
    Shell& shell = *pc.shell;
    screen_text::ExpectedScreen expected = screen_text::ReadExpectedScreen(GetParam().second);
    ASSERT_EQ(expected.rows.size(), 50u);

    shell.draw.batchDraw = kFlagSet;
    VideoOff(shell);
    DrawMainFrame(shell, GetCurrentPath(shell));
    shell.draw.batchDraw = kFlagClear;
    VideoOn(shell);

    std::vector<std::string> actual = pc.Page().Rect(0, 0, 24, 79, expected.legend);
    for (size_t row = 0; row < 25; ++row) {
        EXPECT_EQ(actual[row], expected.rows[row]) << "characters of row " << row;
        EXPECT_EQ(actual[25 + row], expected.rows[25 + row]) << "attributes of row " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(BothAttributeSets, MainFrame,
                         ::testing::Values(std::pair{Adapter::Colour, "main_frame_colour.txt"},
                                           std::pair{Adapter::Monochrome, "main_frame_mono.txt"}));

TEST(MainFrame, PathOfASubdirectoryIsShownFromColumn4) {
    ShellPc pc;
    pc.dos.directory = "DOS\\UTIL";
    pc.shell->draw.batchDraw = kFlagSet;
    DrawMainFrame(*pc.shell, GetCurrentPath(*pc.shell));
    EXPECT_EQ(pc.Page().Text(1, 2, 17), "╒═C:\\DOS\\UTIL═══");
    EXPECT_EQ(pc.Page().Attrs(1, 2, 17), "bbyyyyyyyyyyybbb");
}

class Windows : public ::testing::Test {
  protected:
    ShellPc pc;
    Shell& shell = *pc.shell;
};

TEST_F(Windows, FrameThreeRowsHighHasOneRowOfSidesAndTitlesInTheTitleAttribute) {
    shell.draw.windowRect = ScreenRect{ScreenPos{5, 10}, ScreenPos{7, 20}};
    shell.video.attrCurrent = 0x70;
    shell.draw.attrTitle = 0x1E;
    DrawFrame(shell, "TOP", "END");
    EXPECT_EQ(pc.Page().Rect(5, 10, 7, 20),
              (std::vector<std::string>{"╔═TOP═════╗", "║         ║", "╚═END═════╝", "wwyyywwwwww",
                                        "wnnnnnnnnnw", "wwyyywwwwww"}))
        << "the inside keeps what was there";
    EXPECT_EQ(shell.video.attrCurrent, 0x70) << "put back after the titles";

    shell.video.monoMode = kFlagSet;
    DrawFrame(shell, "MONO", "");
    EXPECT_EQ(pc.Page().Attrs(5, 12, 15), "wwww") << "titles in attrCurrent on the mono set";
}

TEST_F(Windows, DividerSetsTheInnerWidthThatMarkRowPaints) {
    shell.draw.windowRect = ScreenRect{ScreenPos{3, 28}, ScreenPos{15, 51}};
    shell.video.attrCurrent = 0x1F;
    DrawFrame(shell, "", "");
    DrawFrameDivider(shell);
    EXPECT_EQ(shell.draw.frameInnerWidth, 22);
    EXPECT_EQ(
        pc.Page().Text(5, 28, 51), "╟" + [] {
            std::string line;
            for (int i = 0; i < 22; ++i) line += "─";
            return line;
        }() + "╢");
    shell.video.attrNormal = 0x07;
    MarkRow(shell, ScreenPos{6, 29});
    EXPECT_EQ(pc.Page().Attrs(6, 28, 51), "B" + std::string(22, 'n') + "B");
    EXPECT_EQ(shell.video.attrCurrent, 0x07);
    shell.video.attrWindow = 0x1F;
    UnmarkRow(shell, ScreenPos{6, 29});
    EXPECT_EQ(pc.Page().Attrs(6, 28, 51), std::string(24, 'B'));
}

TEST_F(Windows, MessageLineIsCentredOnTheWholeRowInAttrWindow) {
    struct Case {
        std::string text;
        int column;
    };
    const Case cases[] = {
        {"", -1},
        {"Kestrelon - Press <Alt> <F10> for help", 21},
        {"File not found - Press any key to return to menu", 16},
        {std::string(79, 'X'), 0},
    };
    shell.video.attrWindow = 0x70;
    for (const Case& c : cases) {
        SetMessageText(shell, c.text);
        shell.video.attrCurrent = 0x17;
        ShowMessageLine(shell);
        std::string expected(80, ' ');
        if (c.column >= 0) {
            expected.replace(static_cast<size_t>(c.column), c.text.size(), c.text);
        }
        EXPECT_EQ(pc.Page().Text(24).substr(2, 76), expected.substr(2, 76)) << c.text;
        EXPECT_EQ(pc.Page().Attrs(24, 2, 77), std::string(76, 'w')) << c.text;
        EXPECT_EQ(shell.video.attrCurrent, 0x17) << "attrCurrent kept";
    }
}

TEST_F(Windows, MessageTextLongerThanItsBufferIsCut) {
    SetMessageText(shell, std::string(200, 'M'));
    EXPECT_EQ(std::string(shell.draw.messageText.data()), std::string(79, 'M'));
}

}  // namespace
}  // namespace kestrelon
