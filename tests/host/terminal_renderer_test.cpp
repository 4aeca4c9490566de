// The renderer's frames fed into libvterm: what a real terminal shows after them, and how
// many bytes they take.
#include "host/terminal_renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "host/cp437.h"
#include "tests/host/vterm_screen.h"

namespace kestrelon {
namespace {

using testing::VtermScreen;

// A page of blanks in one attribute; the other fields keep their defaults. Each cell takes two
// bytes, the character at the even offset and its attribute at the odd one after it.
DisplaySnapshot Page(uint8_t attribute = 0x07) {
    DisplaySnapshot display;
    for (int cell = 0; cell < kPageCells; ++cell) {
        display.page[2 * cell] = ' ';
        display.page[2 * cell + 1] = attribute;
    }
    return display;
}

// Writes one cell per byte of text, taken as adapter character codes and not as UTF-8. Row 2,
// column 3 is cell 163 on an 80-column page, so bytes 326 and 327. Nothing is clipped: text past
// the last column runs on into the next row, and the caller must keep it within the page.
void Put(DisplaySnapshot& display, int row, int column, std::string_view text, uint8_t attribute) {
    for (char character : text) {
        const int cell = row * kPageColumns + column++;
        display.page[2 * cell] = static_cast<uint8_t>(character);
        display.page[2 * cell + 1] = attribute;
    }
}

// A colour as the terminal holds it: an ANSI index, 24-bit RGB, or the terminal's default.
std::string Describe(const VTermColor& colour, bool foreground) {
    // The default has to be tested first: libvterm marks it with a flag beside the colour's type,
    // so a default colour also passes as indexed or RGB and would be described by that value.
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
        return "default";
    }
    if (VTERM_COLOR_IS_INDEXED(&colour)) {
        return "index " + std::to_string(colour.indexed.idx);
    }
    // Room for the hash sign, six hex digits and the closing null.
    char rgb[8];
    std::snprintf(rgb, sizeof rgb, "#%02X%02X%02X", colour.rgb.red, colour.rgb.green,
                  colour.rgb.blue);
    return rgb;
}

// Every cell of two terminals alike: characters, colours and attributes.
void ExpectSameScreen(const VtermScreen& actual, const VtermScreen& expected) {
    // Only the page area is compared, so cells of a larger terminal and the cursor are left to the
    // caller. The first difference ends this helper but not the test that called it.
    for (int row = 0; row < kPageRows; ++row) {
        for (int column = 0; column < kPageColumns; ++column) {
            const testing::ShownCell a = actual.Cell(row, column);
            const testing::ShownCell e = expected.Cell(row, column);
            ASSERT_EQ(a.text, e.text) << row << "," << column;
            ASSERT_EQ(Describe(a.foreground, true), Describe(e.foreground, true));
            ASSERT_EQ(Describe(a.background, false), Describe(e.background, false));
            ASSERT_EQ(a.attrs.bold, e.attrs.bold);
            ASSERT_EQ(a.attrs.underline, e.attrs.underline);
            ASSERT_EQ(a.attrs.blink, e.attrs.blink);
            ASSERT_EQ(a.attrs.reverse, e.attrs.reverse);
        }
    }
}

// What a terminal shows for one frame drawn from scratch.
void ShowFresh(VtermScreen& screen, const DisplaySnapshot& display, ColourSupport colours) {
    // A new renderer has no earlier frame to compare with, so it has to send the whole page. That
    // makes its result the reference for screens built up from incremental frames.
    TerminalRenderer renderer(colours);
    screen.Feed(renderer.Render(display, TerminalSize{}));
}

// One attribute byte and what the terminal should hold for it. The two colours are written in the
// form Describe returns, so they can be compared as text.
struct ColourRow {
    ColourSupport colours;
    uint8_t attribute;
    BlinkBit blink;
    const char* foreground;
    const char* background;
    bool blinks;
};

class ColourTable : public ::testing::TestWithParam<ColourRow> {};

// The adapter numbers blue 1 and red 4, ANSI the other way round; bright foregrounds are
// 90-97, and with blinking off bit 7 brightens the background.
const ColourRow kColourRows[] = {
    {ColourSupport::Ansi16, 0x17, BlinkBit::Blinks, "index 7", "index 4", false},
    {ColourSupport::Ansi16, 0x4F, BlinkBit::Blinks, "index 15", "index 1", false},
    {ColourSupport::Ansi16, 0x6E, BlinkBit::Blinks, "index 11", "index 3", false},
    {ColourSupport::Ansi16, 0x9F, BlinkBit::Blinks, "index 15", "index 4", true},
    {ColourSupport::Ansi16, 0x9F, BlinkBit::BrightensBackground, "index 15", "index 12", false},
    {ColourSupport::Ansi16, 0xF0, BlinkBit::Blinks, "index 0", "index 7", true},
    {ColourSupport::Direct, 0x17, BlinkBit::Blinks, "#AAAAAA", "#0000AA", false},
    {ColourSupport::Direct, 0x4F, BlinkBit::Blinks, "#FFFFFF", "#AA0000", false},
    {ColourSupport::Direct, 0x6E, BlinkBit::Blinks, "#FFFF55", "#AA5500", false},
    {ColourSupport::Direct, 0x9F, BlinkBit::BrightensBackground, "#FFFFFF", "#5555FF", false},
    {ColourSupport::Direct, 0x38, BlinkBit::Blinks, "#555555", "#00AAAA", false},
};

// Follows one cell through renderer and terminal. Attribute 0x9F has foreground 15 and background
// bits 9. When bit 7 blinks, the background is 1, the adapter's blue, so ANSI index 4 with blink;
// when it brightens, the background is 9, so index 12 without blink.
TEST_P(ColourTable, ShowsTheAdapterColour) {
    const ColourRow& row = GetParam();
    DisplaySnapshot display = Page();
    display.blink = row.blink;
    Put(display, 2, 3, "X", row.attribute);
    VtermScreen screen;
    ShowFresh(screen, display, row.colours);
    const testing::ShownCell cell = screen.Cell(2, 3);
    EXPECT_EQ(cell.text, "X");
    EXPECT_EQ(Describe(cell.foreground, true), row.foreground);
    EXPECT_EQ(Describe(cell.background, false), row.background);
    EXPECT_EQ(cell.attrs.blink != 0, row.blinks);
}

INSTANTIATE_TEST_SUITE_P(Attributes, ColourTable, ::testing::ValuesIn(kColourRows));

// One attribute byte on the monochrome adapter, where only style flags and the presence of the
// character can differ, as the colours stay at the terminal's defaults.
struct MonochromeRow {
    uint8_t attribute;
    BlinkBit blink;
    const char* text;  // what shows of an "X"
    bool bold;
    bool underline;
    bool reverse;
    bool blinks;
};

// The four bytes that differ only in bits 3 and 7 from 0x00 hide the character, so the X comes out
// as a blank without any style. Foreground bits of 1 underline, even over background 7, as 0x71
// shows; 0x70 and 0xF0 reverse. Bit 3 gives bold. Bit 7 blinks, but in BrightensBackground mode
// 0x87 looks the same as 0x07.
const MonochromeRow kMonochromeRows[] = {
    {0x00, BlinkBit::Blinks, " ", false, false, false, false},
    {0x08, BlinkBit::Blinks, " ", false, false, false, false},
    {0x80, BlinkBit::Blinks, " ", false, false, false, false},
    {0x88, BlinkBit::Blinks, " ", false, false, false, false},
    {0x07, BlinkBit::Blinks, "X", false, false, false, false},
    {0x0F, BlinkBit::Blinks, "X", true, false, false, false},
    {0x01, BlinkBit::Blinks, "X", false, true, false, false},
    {0x09, BlinkBit::Blinks, "X", true, true, false, false},
    {0x71, BlinkBit::Blinks, "X", false, true, false, false},
    {0x70, BlinkBit::Blinks, "X", false, false, true, false},
    {0xF0, BlinkBit::Blinks, "X", false, false, true, true},
    {0x87, BlinkBit::Blinks, "X", false, false, false, true},
    {0x87, BlinkBit::BrightensBackground, "X", false, false, false, false},
};

class MonochromeTable : public ::testing::TestWithParam<MonochromeRow> {};

TEST_P(MonochromeTable, FollowsTheMonochromeRules) {
    const MonochromeRow& row = GetParam();
    // Both kinds of colour support must give the same result, since a monochrome page may not send
    // any colour of its own.
    for (ColourSupport colours : {ColourSupport::Ansi16, ColourSupport::Direct}) {
        DisplaySnapshot display = Page();
        display.adapter = AdapterKind::Monochrome;
        display.blink = row.blink;
        Put(display, 0, 0, "X", row.attribute);
        VtermScreen screen;
        ShowFresh(screen, display, colours);
        const testing::ShownCell cell = screen.Cell(0, 0);
        EXPECT_EQ(cell.text, row.text);
        EXPECT_EQ(cell.attrs.bold != 0, row.bold);
        EXPECT_EQ(cell.attrs.underline != 0, row.underline);
        EXPECT_EQ(cell.attrs.reverse != 0, row.reverse);
        EXPECT_EQ(cell.attrs.blink != 0, row.blinks);
        EXPECT_EQ(Describe(cell.foreground, true), "default");
        EXPECT_EQ(Describe(cell.background, false), "default");
    }
}

INSTANTIATE_TEST_SUITE_P(Attributes, MonochromeTable, ::testing::ValuesIn(kMonochromeRows));

// Without colour the bars (light background behind dark text) are reversed, the rest not.
TEST(TerminalRenderer, WithoutColourKeepsBarsVisibleByReverse) {
    // The backgrounds 7 and 3 under a black foreground count as bars. Blue and red backgrounds do
    // not, so 0x17 comes out plain, while 0x1E and 0x4F keep only the bold from their bright
    // foreground.
    const struct {
        uint8_t attribute;
        bool reverse;
        bool bold;
    } rows[] = {{0x70, true, false}, {0xF0, true, false},  {0x30, true, false},
                {0x1E, false, true}, {0x17, false, false}, {0x4F, false, true}};
    for (const auto& row : rows) {
        DisplaySnapshot display = Page();
        Put(display, 1, 1, "X", row.attribute);
        VtermScreen screen;
        ShowFresh(screen, display, ColourSupport::None);
        const testing::ShownCell cell = screen.Cell(1, 1);
        // The attribute is turned into an int because a uint8_t would be printed as a character,
        // not as a hex number.
        EXPECT_EQ(cell.attrs.reverse != 0, row.reverse) << std::hex << int{row.attribute};
        EXPECT_EQ(cell.attrs.bold != 0, row.bold) << std::hex << int{row.attribute};
        EXPECT_EQ(Describe(cell.foreground, true), "default");
        EXPECT_EQ(Describe(cell.background, false), "default");
    }
}

TEST(TerminalRenderer, DrawsEveryCharacterAsItsCp437Glyph) {
    DisplaySnapshot display = Page();
    // Character n goes to cell n, which fills rows 0 to 2 and the first 16 cells of row 3. Only
    // the even bytes change, so the attribute from Page stays.
    for (int character = 0; character < 256; ++character) {
        display.page[2 * character] = static_cast<uint8_t>(character);
    }
    VtermScreen screen;
    ShowFresh(screen, display, ColourSupport::Ansi16);
    for (int character = 0; character < 256; ++character) {
        std::string expected;
        AppendUtf8(expected, Cp437ToUnicode(static_cast<uint8_t>(character)));
        EXPECT_EQ(screen.Cell(character / kPageColumns, character % kPageColumns).text, expected)
            << std::hex << character;
    }
    // The loop above takes its expected glyphs from Cp437ToUnicode; these literals don't depend on
    // that table. Code 0xC9 is cell 201, so row 2, column 41. Code 0x08 must come out as a glyph:
    // sent as it is, the terminal would take it for a backspace.
    EXPECT_EQ(screen.Text(2, 0xC9 - 160, 1), "╔");
    EXPECT_EQ(screen.Text(2, 0xB2 - 160, 1), "▓");
    EXPECT_EQ(screen.Text(0, 0x08, 1), "◘");
    EXPECT_EQ(screen.Text(1, 0x7F - 80, 1), "⌂");
}

TEST(TerminalRenderer, FrameAfterOneChangedCellSendsOnlyThatCell) {
    TerminalRenderer renderer(ColourSupport::Ansi16);
    DisplaySnapshot display = Page(0x17);
    Put(display, 10, 5, "A", 0x17);
    // This first frame only sets what the renderer remembers. The same page again then has no
    // changed cell, and the result must be empty, without even a cursor move or a style reset.
    renderer.Render(display, TerminalSize{});
    EXPECT_EQ(renderer.Render(display, TerminalSize{}), "");

    Put(display, 10, 5, "B", 0x17);
    // Page rows and columns count from 0 and the terminal's from 1, so row 10, column 5 becomes
    // 11;6. No colour sequence comes along, as the style 0x17 is still in force from the first
    // frame.
    EXPECT_EQ(renderer.Render(display, TerminalSize{}), "\x1b[11;6HB");
    Put(display, 10, 6, "C", 0x1E);
    // Going from 0x17 to 0x1E keeps the blue background, so only the foreground is sent.
    // Foreground 14 is 6 plus the bright bit; the adapter's 6 is ANSI 3, which gives 93.
    EXPECT_EQ(renderer.Render(display, TerminalSize{}), "\x1b[93mC");  // cursor already there
}

// The directory cursor bar moves down a row and a 74-cell line changes: a frame of 102
// changed cells (14 + 14 + 74). Bound: three cursor moves of at most 8 bytes, two SGR
// changes of at most 11 and the 102 glyphs: 148 bytes (141 now).
TEST(TerminalRenderer, CursorBarMoveSendsLittleMoreThanTheChangedCells) {
    TerminalRenderer renderer(ColourSupport::Ansi16);
    DisplaySnapshot display = Page(0x17);
    for (int row = 4; row < 20; ++row) {
        Put(display, row, 3, "FILE" + std::to_string(row) + ".TXT     ", 0x17);
    }
    // The bar covers the 14 cells of the name and its padding. Moving it later changes only
    // attributes, yet those cells still have to be sent again.
    Put(display, 5, 3, "FILE5.TXT     ", 0xF0);
    Put(display, 23, 3, std::string(74, '.'), 0x1E);
    VtermScreen screen;
    screen.Feed(renderer.Render(display, TerminalSize{}));

    // Row 5 goes back to the page's own style and row 6 takes the bar. The texts of both stay the
    // same; on row 23 it is the characters that change and the attribute that stays.
    Put(display, 5, 3, "FILE5.TXT     ", 0x17);
    Put(display, 6, 3, "FILE6.TXT     ", 0xF0);
    Put(display, 23, 3, std::string(74, '#'), 0x1E);
    const std::string frame = renderer.Render(display, TerminalSize{});
    screen.Feed(frame);
    // The changed glyphs are all ASCII, one byte each in UTF-8, so 102 cells may count as 102
    // bytes: 24 for moves, 22 for styles and 102 for glyphs make 148.
    EXPECT_LE(frame.size(), 148u);
    // Puts the real size in the test report, where growth can be seen before it reaches the bound.
    RecordProperty("bytes", static_cast<int>(frame.size()));

    VtermScreen fresh;
    ShowFresh(fresh, display, ColourSupport::Ansi16);
    // A short frame proves nothing if it leaves something out, so the screen that got both frames
    // is compared with one drawn from scratch.
    ExpectSameScreen(screen, fresh);
}

// Frame after frame of random changes, the terminal shows what a fresh draw of the last
// frame shows (moves across the last column, rewritten gaps, style changes).
TEST(TerminalRenderer, IncrementalFramesShowWhatAFreshDrawShows) {
    // The seed is fixed and the standard defines the output of mt19937, so each run draws the same
    // frames and a failure can be repeated.
    std::mt19937 random(12345);
    const uint8_t attributes[] = {0x07, 0x17, 0x1E, 0x70, 0xF0, 0x4F, 0x01, 0x0F, 0x88, 0x9C};
    for (ColourSupport colours :
         {ColourSupport::Ansi16, ColourSupport::Direct, ColourSupport::None}) {
        for (AdapterKind adapter : {AdapterKind::Colour, AdapterKind::Monochrome}) {
            TerminalRenderer renderer(colours);
            DisplaySnapshot display = Page();
            display.adapter = adapter;
            VtermScreen screen;
            for (int frame = 0; frame < 40; ++frame) {
                // From 0 to 59 cells change. With 0, the frame may still differ from the last one
                // in its cursor or blink setting. A cell can also be drawn twice, and then the
                // later change counts.
                const int changes = static_cast<int>(random() % 60);
                for (int change = 0; change < changes; ++change) {
                    const int cell = static_cast<int>(random() % kPageCells);
                    // The cast keeps the low eight bits, so codes below 0x20 and above 0x7F turn
                    // up as well as plain text.
                    display.page[2 * cell] = static_cast<uint8_t>(random());
                    display.page[2 * cell + 1] = attributes[random() % std::size(attributes)];
                }
                // Switching this changes how cells with bit 7 set look, here 0xF0, 0x88 and 0x9C,
                // although their bytes stay the same. A renderer that compared page bytes alone
                // would leave them in the old style.
                display.blink =
                    random() % 5 == 0 ? BlinkBit::BrightensBackground : BlinkBit::Blinks;
                display.cursorVisible = random() % 2 == 0;
                display.cursorRow = static_cast<int>(random() % kPageRows);
                display.cursorColumn = static_cast<int>(random() % kPageColumns);
                // One terminal takes all 40 frames, so an error in an early one can carry over to
                // the comparison at the end.
                screen.Feed(renderer.Render(display, TerminalSize{}));
            }
            VtermScreen fresh;
            ShowFresh(fresh, display, colours);
            ExpectSameScreen(screen, fresh);
            EXPECT_EQ(screen.CursorVisible(), display.cursorVisible);
            // The place of a hidden cursor can't be seen, so it is compared only while the cursor
            // shows.
            if (display.cursorVisible) {
                EXPECT_EQ(screen.Cursor().row, display.cursorRow);
                EXPECT_EQ(screen.Cursor().col, display.cursorColumn);
            }
        }
    }
}

TEST(TerminalRenderer, CursorGoesWhereTheControllerPutsIt) {
    TerminalRenderer renderer(ColourSupport::Ansi16);
    DisplaySnapshot display = Page();
    VtermScreen screen;
    display.cursorVisible = true;
    display.cursorRow = 22;
    display.cursorColumn = 11;
    screen.Feed(renderer.Render(display, TerminalSize{}));
    EXPECT_TRUE(screen.CursorVisible());
    EXPECT_EQ(screen.Cursor().row, 22);
    EXPECT_EQ(screen.Cursor().col, 11);

    display.cursorVisible = false;
    screen.Feed(renderer.Render(display, TerminalSize{}));
    EXPECT_FALSE(screen.CursorVisible());

    // Below the last row the PC shows no cursor; programs hide it that way.
    display.cursorVisible = true;
    display.cursorRow = 25;
    screen.Feed(renderer.Render(display, TerminalSize{}));
    EXPECT_FALSE(screen.CursorVisible());
}

TEST(TerminalRenderer, CrtcCursorRegistersDecideVisibility) {
    const struct {
        uint8_t start;
        uint8_t end;
        bool visible;
    } rows[] = {{0x06, 0x07, true},  {0x0B, 0x0C, true},  {0x00, 0x0D, true}, {0x07, 0x07, true},
                {0x2B, 0x0C, false}, {0x20, 0x07, false}, {0x0C, 0x0B, false}};
    for (const auto& row : rows) {
        EXPECT_EQ(CrtcCursorVisible(row.start, row.end), row.visible)
            << std::hex << int{row.start} << " " << int{row.end};
    }
}

// Display switched off, a graphics mode, or the blanking: the terminal goes blank with no
// cursor, and turning it back on shows the page again.
TEST(TerminalRenderer, DarkDisplayShowsBlankAndComesBack) {
    // The plus sign turns each lambda into a plain function pointer. Without it the three would
    // have different types and could not share one initializer list.
    const auto darken = {
        +[](DisplaySnapshot& d) { d.displayEnabled = false; },
        +[](DisplaySnapshot& d) { d.mode = PageMode::Graphics; },
        +[](DisplaySnapshot& d) { d.blanked = true; },
    };
    for (auto darkenOne : darken) {
        TerminalRenderer renderer(ColourSupport::Direct);
        DisplaySnapshot display = Page(0x1E);
        Put(display, 0, 0, "HELLO", 0x4F);
        display.cursorVisible = true;
        VtermScreen screen;
        screen.Feed(renderer.Render(display, TerminalSize{}));

        // The change is made on a copy, so the untouched display can be rendered again afterwards
        // as the same page switched back on.
        DisplaySnapshot dark = display;
        darkenOne(dark);
        screen.Feed(renderer.Render(dark, TerminalSize{}));
        EXPECT_EQ(screen.Text(0, 0, 5), "     ");
        // The blank is in the terminal's own background, not in the blue or red that the page's
        // attributes would give.
        EXPECT_EQ(Describe(screen.Cell(0, 0).background, false), "default");
        EXPECT_FALSE(screen.CursorVisible());
        // A dark screen is remembered like any other frame, so a display that stays dark costs no
        // output.
        EXPECT_EQ(renderer.Render(dark, TerminalSize{}), "");

        // The dark frame wiped the terminal, so this page must be sent in full although its bytes
        // are those of the frame before the dark one.
        screen.Feed(renderer.Render(display, TerminalSize{}));
        VtermScreen fresh;
        ShowFresh(fresh, display, ColourSupport::Direct);
        ExpectSameScreen(screen, fresh);
        EXPECT_TRUE(screen.CursorVisible());
    }
}

TEST(TerminalRenderer, SmallTerminalShowsANoticeUntilResized) {
    TerminalRenderer renderer(ColourSupport::Ansi16);
    DisplaySnapshot display = Page(0x17);
    Put(display, 0, 0, "PAGE", 0x17);
    // The orders differ: VtermScreen takes rows first and TerminalSize takes columns first, so 20,
    // 70 here and 70, 20 below are the same terminal.
    VtermScreen small(20, 70);
    small.Feed(renderer.Render(display, TerminalSize{70, 20}));
    EXPECT_EQ(small.Text(0, 0, 56), "Kestrelon needs a terminal of at least 80x25 (now 70x20)");
    EXPECT_FALSE(small.CursorVisible());
    // The notice is sent once for a given size and not again while the size stays the same.
    EXPECT_EQ(renderer.Render(display, TerminalSize{70, 20}), "");

    // This terminal starts out empty, so the page shows only if the renderer draws all of it after
    // the change of size and doesn't count on anything sent before.
    VtermScreen large(30, 100);
    large.Feed(renderer.Render(display, TerminalSize{100, 30}));
    EXPECT_EQ(large.Text(0, 0, 6), "PAGE  ");
    // The last page cell has the blue of 0x17, ANSI index 4. Column 80 is the first one outside
    // the page and must not be coloured.
    EXPECT_EQ(Describe(large.Cell(24, 79).background, false), "index 4");
    EXPECT_EQ(Describe(large.Cell(0, 80).background, false), "default");
}

// After something else wrote to the terminal, a repaint draws the whole page again.
TEST(TerminalRenderer, RepaintRestoresAnOverwrittenTerminal) {
    TerminalRenderer renderer(ColourSupport::Ansi16);
    DisplaySnapshot display = Page(0x17);
    Put(display, 3, 3, "KEEP", 0x4F);
    VtermScreen screen;
    screen.Feed(renderer.Render(display, TerminalSize{}));
    // The renderer knows nothing of this write: style, cursor and cells are no longer what it
    // remembers. A plain Render of the unchanged page would be empty and leave the noise standing,
    // so Repaint is needed.
    screen.Feed("\x1b[m\x1b[2J\x1b[5;5Hnoise");
    screen.Feed(renderer.Repaint(display, TerminalSize{}));
    VtermScreen fresh;
    ShowFresh(fresh, display, ColourSupport::Ansi16);
    ExpectSameScreen(screen, fresh);
}

// Null stands for an unset variable. Only "truecolor" and "24bit" among these values give Direct;
// an unknown word falls back to Ansi16. A second argument that isn't empty wins over the first, as
// "truecolor" with "1" shows.
TEST(CellStyle, ColourSupportFromTheEnvironment) {
    EXPECT_EQ(DetectColourSupport(nullptr, nullptr), ColourSupport::Ansi16);
    EXPECT_EQ(DetectColourSupport("truecolor", nullptr), ColourSupport::Direct);
    EXPECT_EQ(DetectColourSupport("24bit", nullptr), ColourSupport::Direct);
    EXPECT_EQ(DetectColourSupport("yes", nullptr), ColourSupport::Ansi16);
    EXPECT_EQ(DetectColourSupport("truecolor", "1"), ColourSupport::None);
    EXPECT_EQ(DetectColourSupport(nullptr, ""), ColourSupport::Ansi16);  // empty: not set
}

}  // namespace
}  // namespace kestrelon
