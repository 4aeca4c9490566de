// The modes the shadow reports for what the child wrote, and the terminal's alternate screen
// as terminfo gives it.
#include "host/terminal_modes.h"

#include <gtest/gtest.h>

#include <string>

#include "host/alternate_screen.h"
#include "host/vterm_shadow.h"

namespace kestrelon {
namespace {

TerminalModes ModesAfter(const std::string& child) {
    VtermShadow shadow(TerminalSize{80, 25}, nullptr);
    shadow.Write(child);
    return shadow.Modes();
}

TEST(TerminalModes, TheShadowReportsTheModesTheChildSet) {
    struct Row {
        const char* what;
        std::string child;
        TerminalModes want;
    };
    auto with = [](auto change) {
        TerminalModes modes;
        change(modes);
        return modes;
    };
    const Row rows[] = {
        {"nothing", "text", TerminalModes{}},
        {"a scroll region", "\x1b[5;15r", with([](TerminalModes& m) {
             m.topMargin = 5;
             m.bottomMargin = 15;
         })},
        {"a region of the whole screen is none", "\x1b[1;25r", TerminalModes{}},
        {"left and right margins, origin mode", "\x1b[?69h\x1b[3;70s\x1b[?6h",
         with([](TerminalModes& m) {
             m.leftRightMarginMode = true;
             m.leftMargin = 3;
             m.rightMargin = 70;
             m.origin = true;
         })},
        {"insert mode among other modes, autowrap off", "\x1b[20;4h\x1b[?7l",
         with([](TerminalModes& m) {
             m.insert = true;
             m.autowrap = false;
         })},
        {"insert mode set and reset", "\x1b[4h\x1b[4l", TerminalModes{}},
        {"keys, paste, focus and mouse", "\x1b[?1h\x1b=\x1b[?2004h\x1b[?1004h\x1b[?1003h",
         with([](TerminalModes& m) {
             m.applicationCursorKeys = true;
             m.applicationKeypad = true;
             m.bracketedPaste = true;
             m.focusReports = true;
             m.mouse = MouseTracking::Motion;
         })},
        {"the keypad through DECNKM, then back", "\x1b[?66h\x1b>", TerminalModes{}},
        {"character sets designated and shifted", "\x1b(0\x1b)A\x1b*B\x1b-A\x0e",
         with([](TerminalModes& m) {
             m.characterSets.designations = {"(0", "-A", "", ""};
             m.characterSets.invoked = 1;
         })},
        {"G2 locked in", "\x1b*0\x1bn", with([](TerminalModes& m) {
             m.characterSets.designations = {"", "", "*0", ""};
             m.characterSets.invoked = 2;
         })},
        {"a cursor style, the cursor hidden", "\x1b[6 q\x1b[?25l", with([](TerminalModes& m) {
             m.cursorStyle = 6;
             m.cursorVisible = false;
         })},
        {"a full reset", "\x1b[4h\x1b=\x1b(0\x0e\x1b[5 q\x1b[5;15r\x1b" "c", TerminalModes{}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ModesAfter(row.child), row.want);
    }
}

// Inside a control string the shadow asks libvterm nothing (the questions would become part of
// the string): the string's text is not changed by the asking.
TEST(TerminalModes, TheShadowIsNotAskedInsideAString) {
    VtermShadow shadow(TerminalSize{80, 25}, nullptr);
    shadow.Write("\x1b[5;15r\x1b]0;title");
    EXPECT_EQ(shadow.Modes().topMargin, 0);
    shadow.Write("\x07" "after");
    EXPECT_EQ(shadow.Modes().topMargin, 5);
    EXPECT_EQ(shadow.RowText(0), "after");
}

TEST(TerminalModes, TheRendererModesAreLeftOnlyForWhatTheChildSet) {
    EXPECT_EQ(RestoreModes(TerminalModes{}), "");
    TerminalModes keypad;
    keypad.applicationKeypad = true;
    keypad.characterSets.invoked = 3;
    keypad.cursorStyle = 2;
    EXPECT_EQ(RestoreModes(keypad), "\x1b=\x1bo\x1b[2 q");
    // CSI s would save the cursor where DECLRMM is off; the user's cursor style is kept.
    EXPECT_EQ(EnterRendererModes(TerminalModes{}).find("\x1b[s"), std::string::npos);
    EXPECT_EQ(EnterRendererModes(TerminalModes{}).find(" q"), std::string::npos);
    EXPECT_NE(EnterRendererModes(keypad).find("\x1b[0 q"), std::string::npos);
}

TEST(AlternateScreen, FromTerminfoOrTheTerminalsName) {
    const AlternateScreenCodes xterm{"\x1b[?1049h", "\x1b[?1049l"};
    struct Row {
        const char* term;
        std::optional<AlternateScreenCodes> want;
    };
    const Row rows[] = {
        {"xterm-256color", AlternateScreenCodes{"\x1b[?1049h\x1b[22;0;0t", "\x1b[?1049l\x1b[23;0;0t"}},
        {"screen", xterm},
        {"linux", std::nullopt},  // terminfo knows it: no alternate screen
        {"xterm-of-the-future", xterm},
        {"unknown-terminal", std::nullopt},
        {"", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.term == nullptr ? "(unset)" : row.term);
        EXPECT_EQ(AlternateScreenOf(row.term), row.want);
    }
}

}  // namespace
}  // namespace kestrelon
