// The child's screen as the adapter's page under a pop-up: characters in CP437 or a stand-in,
// colours as the nearest attribute; and the renderer painting a cell the shell left alone from
// the shadow's own cell, with its exact colours and Unicode.
#include "host/shadow_page.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrelon {
namespace {

TEST(ShadowPageTest, ShadowCellsBecomeCp437AndTheNearestAttribute) {
    VtermShadow shadow(TerminalSize{kPageColumns, kPageRows}, nullptr);
    // A euro sign (not in CP437), a box line (C4h), bright red from the 256-colour cube, blue
    // behind, reverse, and a wide character.
    shadow.Write(
        "\xe2\x82\xac\xe2\x94\x80\x1b[38;5;196mR\x1b[m\x1b[44mB\x1b[m\x1b[7mV\x1b[m"
        "\xe6\xbc\xa2");
    const PageBackdrop backdrop = BackdropFromShadow(shadow, AdapterKind::Colour);
    struct Cell {
        uint8_t character;
        uint8_t attribute;
    };
    const Cell expected[] = {
        {'?', 0x07}, {0xC4, 0x07}, {'R', 0x04}, {'B', 0x17},
        {'V', 0x70}, {'?', 0x07},  {'?', 0x07}, {' ', 0x07},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(backdrop.page[2 * i], expected[i].character);
        EXPECT_EQ(backdrop.page[2 * i + 1], expected[i].attribute);
    }
    EXPECT_EQ(backdrop.cells[5].width, 2);
    EXPECT_EQ(backdrop.cells[6].width, 0);

    const PageBackdrop mono = BackdropFromShadow(shadow, AdapterKind::Monochrome);
    EXPECT_EQ(mono.page[2 * 4 + 1], 0x70);  // reverse
    EXPECT_EQ(mono.page[2 * 2 + 1], 0x07);
}

TEST(ShadowPageTest, UnchangedCellsArePaintedFromTheShadowChangedOnesFromThePage) {
    VtermShadow shadow(TerminalSize{kPageColumns, kPageRows}, nullptr);
    shadow.Write("\xe2\x82\xac\x1b[38;5;196mR\x1b[m\xe6\xbc\xa2");
    const PageBackdrop backdrop = BackdropFromShadow(shadow, AdapterKind::Colour);
    DisplaySnapshot display;
    display.page = backdrop.page;
    display.cursorVisible = false;
    display.page[2 * 10] = 'S';  // the shell wrote one cell
    display.page[2 * 10 + 1] = 0x1F;

    TerminalRenderer renderer(ColourSupport::Ansi16);
    renderer.SetBackdrop(&backdrop);
    const std::string out = renderer.DrawOver(display, TerminalSize{kPageColumns, kPageRows});
    EXPECT_NE(out.find("\xe2\x82\xac"), std::string::npos) << out;  // the euro, not '?'
    EXPECT_NE(out.find("\x1b[0;38;5;196mR"), std::string::npos) << out;
    EXPECT_NE(out.find("\xe6\xbc\xa2"), std::string::npos) << out;  // the wide character whole
    EXPECT_NE(out.find("\x1b[0;97;44mS"), std::string::npos) << out;

    // The shell covers the wide character's right half: both halves come from the page.
    display.page[2 * 3] = 'X';
    const std::string covered = renderer.Render(display, TerminalSize{kPageColumns, kPageRows});
    EXPECT_NE(covered.find("?X"), std::string::npos) << covered;
    // Back as it was: the shadow's cell again.
    display.page = backdrop.page;
    const std::string back = renderer.Render(display, TerminalSize{kPageColumns, kPageRows});
    EXPECT_NE(back.find("\xe6\xbc\xa2"), std::string::npos) << back;
}

}  // namespace
}  // namespace kestrelon
