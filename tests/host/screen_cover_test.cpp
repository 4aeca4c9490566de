// The cover over the child's screen, on a terminal (libvterm) that received what the child
// wrote: the pop-up's page shows whole whatever state the child left the terminal in, and
// afterwards the terminal shows and does what a terminal that never had the pop-up would.
#include "host/screen_cover.h"

#include <gtest/gtest.h>

#include <string>

#include "host/terminal_sequences.h"
#include "tests/host/vterm_screen.h"

namespace kestrelon {
namespace {

using testing::VtermScreen;

constexpr TerminalSize kSize{80, 25};

// The pop-up's page: "ROW nn" at the start of every row, the rest blank.
DisplaySnapshot Page() {
    DisplaySnapshot display;
    for (int cell = 0; cell < kPageCells; ++cell) {
        display.page[2 * cell] = ' ';
        display.page[2 * cell + 1] = 0x1F;
    }
    for (int row = 0; row < kPageRows; ++row) {
        const std::string label = "ROW " + std::to_string(100 + row).substr(1);
        for (size_t i = 0; i < label.size(); ++i) {
            display.page[2 * (row * kPageColumns + static_cast<int>(i))] =
                static_cast<uint8_t>(label[i]);
        }
    }
    return display;
}

void ExpectPageShown(VtermScreen& terminal) {
    for (int row = 0; row < kPageRows; ++row) {
        ASSERT_EQ(terminal.Text(row, 0, 6), "ROW " + std::to_string(100 + row).substr(1))
            << "row " << row;
    }
}

void ExpectSameScreen(VtermScreen& got, VtermScreen& want) {
    for (int row = 0; row < kSize.rows; ++row) {
        for (int column = 0; column < kSize.columns; ++column) {
            const auto wanted = want.Cell(row, column);
            const auto shown = got.Cell(row, column);
            ASSERT_EQ(shown.text, wanted.text) << "at " << row << "," << column;
            ASSERT_TRUE(vterm_color_is_equal(&shown.foreground, &wanted.foreground))
                << "foreground at " << row << "," << column;
            ASSERT_TRUE(vterm_color_is_equal(&shown.background, &wanted.background))
                << "background at " << row << "," << column;
            ASSERT_EQ(shown.attrs.bold, wanted.attrs.bold) << row << "," << column;
            ASSERT_EQ(shown.attrs.underline, wanted.attrs.underline) << row << "," << column;
            ASSERT_EQ(shown.attrs.reverse, wanted.attrs.reverse) << row << "," << column;
        }
    }
    EXPECT_EQ(got.Cursor().row, want.Cursor().row);
    EXPECT_EQ(got.Cursor().col, want.Cursor().col);
    EXPECT_EQ(got.CursorVisible(), want.CursorVisible());
    EXPECT_EQ(got.AlternateScreen(), want.AlternateScreen());
}

// The modes libvterm reports, and the cursor style, as one text to compare.
std::string ReportedModes(VtermScreen& terminal) {
    std::string report;
    for (const char* mode : {"1", "5", "6", "7", "69", "1000", "1002", "1003", "1004", "2004"}) {
        report += terminal.Ask(std::string("\x1b[?") + mode + "$p");
    }
    for (const char* setting : {"r", "s", " q"}) {
        report += terminal.Ask(std::string("\x1bP$q") + setting + "\x1b\\");
    }
    return report;
}

struct CoverCase {
    const char* what;
    std::string child;  // what the child wrote before the pop-up
    std::string after;  // what it writes after, which the modes it set change
};

// Text on every row, and the cursor in the middle, before each case's own output.
std::string Lines() {
    std::string text = "\x1b[H\x1b[2J";
    for (int row = 1; row <= kSize.rows; ++row) {
        text += "\x1b[" + std::to_string(row) + ";1Hline " + std::to_string(row) + " \x1b[3" +
                std::to_string(row % 8) + "mcolour\x1b[m";
    }
    return text + "\x1b[12;20H";
}

const CoverCase kCases[] = {
    {"nothing left set", "", "after\r\n"},
    {"a scroll region", "\x1b[5;15r\x1b[15;3H", "\r\nscrolled in the region\r\n\r\nagain"},
    {"a scroll region with origin mode", "\x1b[5;15r\x1b[?6h\x1b[3;4H",
     "X\x1b[11;1H\r\nbelow the region's end\x1b[1;1Htop of the region"},
    {"a scroll region of all rows but the last", "\x1b[1;24r\x1b[24;1H", "\r\nlast\r\n"},
    {"left and right margins with origin mode", "\x1b[?69h\x1b[10;30s\x1b[5;15r\x1b[?6h\x1b[2;2H",
     "text that wraps at the right margin and goes on\r\nnext"},
    {"insert mode", "\x1b[4h\x1b[3;1H", "INSERTED "},
    {"autowrap off", "\x1b[?7l\x1b[4;75H", "0123456789"},
    {"line drawing in G0", "\x1b(0\x1b[6;1H", "lqqk"},
    {"line drawing in G1, shifted out", "\x1b)0\x0e\x1b[6;1H", "mqqj\x0f ascii"},
    {"reverse video, application keys, reports and a cursor style",
     "\x1b[?5h\x1b[?1h\x1b=\x1b[?2004h\x1b[?1002h\x1b[?1004h\x1b[5 q", "keys"},
    {"the cursor hidden", "\x1b[?25l\x1b[20;5H", "hidden"},
    {"a DCS left open", "\x1bP1;2|", "after the string"},
    {"an OSC left open", "\x1b]0;a title", "after the string"},
    {"a CSI left unfinished", "\x1b[1;", "5Hnot a move"},
    {"an escape left alone", "\x1b", "[31mnot red"},
    {"the child on its alternate screen", "\x1b[?1049h\x1b[H\x1b[2Jfull screen\x1b[5;10r",
     "\x1b[10;1H\r\nscrolled"},
};

class ScreenCoverTest : public ::testing::TestWithParam<bool> {
  protected:
    // The terminal has an alternate screen.
    std::optional<AlternateScreenCodes> Alternate() const {
        if (!GetParam()) {
            return std::nullopt;
        }
        return AlternateScreenCodes{std::string(kEnterAlternateScreen),
                                    std::string(kLeaveAlternateScreen)};
    }
};

// The child's output reaches the shadow and the terminal; the reference is the terminal as it
// would be without the pop-up, but for what the cover ends for the child.
struct Scene {
    explicit Scene(const std::string& child) {
        shadow.Write(child);
        terminal.Feed(child);
        reference.Feed(child);
        reference.Feed(kEndControlStrings);
    }

    // The cover, then the page drawn over it.
    void PopUp(ScreenCover& cover) {
        terminal.Feed(cover.Cover(shadow));
        TerminalRenderer renderer(ColourSupport::Ansi16);
        terminal.Feed(renderer.DrawOver(Page(), kSize));
    }

    VtermShadow shadow{kSize, nullptr};
    VtermScreen terminal{kSize.rows, kSize.columns};
    VtermScreen reference{kSize.rows, kSize.columns};
};

TEST_P(ScreenCoverTest, ThePageShowsWholeAndTheChildGetsItsScreenAndModesBack) {
    for (const CoverCase& c : kCases) {
        SCOPED_TRACE(c.what);
        Scene scene(Lines() + c.child);
        VtermShadow& shadow = scene.shadow;
        VtermScreen& terminal = scene.terminal;
        VtermScreen& reference = scene.reference;
        ScreenCover cover(Alternate());
        scene.PopUp(cover);
        ExpectPageShown(terminal);

        terminal.Feed(cover.Uncover(shadow));
        EXPECT_FALSE(cover.Covered());
        ExpectSameScreen(terminal, reference);
        EXPECT_EQ(ReportedModes(terminal), ReportedModes(reference));

        shadow.Write(c.after);
        terminal.Feed(c.after);
        reference.Feed(c.after);
        ExpectSameScreen(terminal, reference);
    }
}

// What the child writes while the pop-up is up reaches the terminal after it, held where the
// alternate screen keeps the child's screen, painted back from the shadow otherwise.
TEST_P(ScreenCoverTest, WhatTheChildWritesMeanwhileShowsAfterwards) {
    Scene scene(Lines() + "\x1b[5;15r\x1b[15;1H");
    VtermShadow& shadow = scene.shadow;
    VtermScreen& terminal = scene.terminal;
    VtermScreen& reference = scene.reference;
    ScreenCover cover(Alternate());
    scene.PopUp(cover);
    EXPECT_EQ(cover.HoldsOutput(), GetParam());
    const std::string meanwhile = "\r\nwritten\x1b[1;31m while\r\nthe pop-up\x1b[?25l is up";
    shadow.Write(meanwhile);
    reference.Feed(meanwhile);
    if (cover.HoldsOutput()) {
        cover.Hold(meanwhile);
        EXPECT_EQ(cover.HeldBytes(), meanwhile.size());
    }
    ExpectPageShown(terminal);

    terminal.Feed(cover.Uncover(shadow));
    EXPECT_EQ(cover.HeldBytes(), 0u);
    ExpectSameScreen(terminal, reference);
    EXPECT_EQ(ReportedModes(terminal), ReportedModes(reference));
}

// A resize while the pop-up is up resets the margins, on the terminal and in the shadow: the
// child does not get back the margins of the old size.
TEST_P(ScreenCoverTest, AResizeWhileCoveredLeavesTheMarginsReset) {
    const TerminalSize smaller{80, 24};
    Scene scene(Lines() + "\x1b[5;15r");
    ScreenCover cover(Alternate());
    scene.PopUp(cover);
    scene.shadow.Resize(smaller);
    cover.Resized();
    scene.terminal.Feed(cover.Uncover(scene.shadow));
    EXPECT_EQ(scene.terminal.Ask("\x1bP$qr\x1b\\"), "\x1bP1$r1;25r\x1b\\");
}

INSTANTIATE_TEST_SUITE_P(Terminals, ScreenCoverTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "WithAlternateScreen" : "WithoutAlternateScreen";
                         });

}  // namespace
}  // namespace kestrelon
