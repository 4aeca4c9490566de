// The modes of a terminal that change how it takes the bytes written to it, and what its keys
// and mouse send: those the renderer draws in, and those a program may have left set. The
// pop-up puts the terminal into the renderer's modes before it draws, and gives the program's
// back afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/terminal_renderer.h"

namespace kestrelon {

enum class MouseTracking : uint8_t {
    Off,
    Clicks,  // mode 1000
    Drags,   // mode 1002
    Motion,  // mode 1003
};

struct CharacterSets {
    // How each of G0 to G3 was designated: the escape's intermediate and final bytes ("(0"
    // puts line drawing into G0); empty for ASCII, as after a reset.
    std::array<std::string, 4> designations;
    int invoked = 0;  // the set in GL: 0 after SI, 1 after SO, 2 and 3 after LS2 and LS3

    bool operator==(const CharacterSets&) const = default;
};

struct TerminalModes {
    // The scroll region (DECSTBM), rows from 1; 0 and 0 for the whole screen.
    int topMargin = 0;
    int bottomMargin = 0;
    bool leftRightMarginMode = false;  // DECLRMM: CSI s sets the left and right margins
    // The left and right margins (DECSLRM), columns from 1; 0 and 0 for the whole width.
    int leftMargin = 0;
    int rightMargin = 0;
    bool origin = false;                 // DECOM: the cursor's position counts from the margins
    bool insert = false;                 // IRM
    bool autowrap = true;                // DECAWM
    bool reverseVideo = false;           // DECSCNM
    bool applicationCursorKeys = false;  // DECCKM
    bool applicationKeypad = false;      // DECKPAM (or DECNKM)
    bool focusReports = false;           // mode 1004
    bool bracketedPaste = false;         // mode 2004
    MouseTracking mouse = MouseTracking::Off;
    CharacterSets characterSets;
    std::optional<int> cursorStyle;  // DECSCUSR's parameter, where the program chose one
    bool cursorVisible = true;

    bool operator==(const TerminalModes&) const = default;
};

// The bytes that bring a terminal in `modes` into the renderer's modes: no margins; origin,
// insert and reverse video off; autowrap on; ASCII in G0, G2 and G3 with G0 invoked (a single
// shift prints ASCII too); cursor and keypad keys in their normal form; no mouse, focus or
// paste reports. Each is set whatever `modes` holds, as the terminal may differ; only the left
// and right margins and the cursor style are touched where `modes` has them set (CSI s saves
// the cursor where DECLRMM is off, and the terminal's own cursor style is the user's). The
// cursor ends up home.
std::string EnterRendererModes(const TerminalModes& modes);

// The bytes that bring a terminal from the renderer's modes to `modes`, all but the cursor's
// visibility. The cursor ends up at the top-left of the margins.
std::string RestoreModes(const TerminalModes& modes);

// Asks a terminal one question (DECRQM, DECRQSS); its answer, empty where it gives none.
using AskTerminal = std::function<std::string(std::string_view question)>;

// `known`, with what a terminal of `size` reports through DECRQM and DECRQSS in place: the
// margins, the private modes and mouse tracking. A mode it does not answer for keeps its value.
TerminalModes AskModes(const AskTerminal& ask, TerminalModes known, TerminalSize size);

}  // namespace kestrelon
