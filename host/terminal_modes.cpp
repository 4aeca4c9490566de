// The renderer's modes, the way back to a program's, and the modes a terminal reports.
#include "host/terminal_modes.h"

#include <charconv>
#include <utility>

namespace kestrelon {

namespace {

// The DEC private modes of TerminalModes that are one flag each, with the renderer's value.
struct PrivateMode {
    int number;
    bool TerminalModes::*field;
    bool rendererValue;
};

constexpr PrivateMode kPrivateModes[] = {
    {6, &TerminalModes::origin, false},
    {7, &TerminalModes::autowrap, true},
    {5, &TerminalModes::reverseVideo, false},
    {1, &TerminalModes::applicationCursorKeys, false},
    {1004, &TerminalModes::focusReports, false},
    {2004, &TerminalModes::bracketedPaste, false},
};

constexpr std::pair<MouseTracking, int> kMouseModes[] = {
    {MouseTracking::Clicks, 1000},
    {MouseTracking::Drags, 1002},
    {MouseTracking::Motion, 1003},
};

constexpr int kLeftRightMarginMode = 69;

// The sets the renderer puts ASCII into: G0 for its text, G2 and G3 for a single shift the
// program may have left pending. G1 is not invoked while G0 is.
constexpr std::string_view kRendererCharacterSets = "\x0f\x1b(B\x1b*B\x1b+B";

// SI, SO, LS2, LS3.
constexpr std::string_view kInvokeSet[] = {"\x0f", "\x0e", "\x1bn", "\x1bo"};

std::string PrivateModeSequence(int number, bool set) {
    return "\x1b[?" + std::to_string(number) + (set ? 'h' : 'l');
}

// CSI first;second final, a 0 left out.
std::string PairSequence(int first, int second, char final) {
    std::string out = "\x1b[";
    if (first > 0) {
        out += std::to_string(first);
    }
    out += ';';
    if (second > 0) {
        out += std::to_string(second);
    }
    out += final;
    return out;
}

// The pair of numbers of a DECRQSS answer for a sequence ending in `final` (DCS 1 $ r t;b r ST).
std::optional<std::pair<int, int>> PairAnswer(std::string_view answer, char final) {
    constexpr std::string_view kValid = "\x1bP1$r";
    if (!answer.starts_with(kValid)) {
        return std::nullopt;
    }
    answer.remove_prefix(kValid.size());
    int first = 0;
    int second = 0;
    const char* end = answer.data() + answer.size();
    auto [afterFirst, firstError] = std::from_chars(answer.data(), end, first);
    if (firstError != std::errc() || afterFirst == end || *afterFirst != ';') {
        return std::nullopt;
    }
    auto [afterSecond, secondError] = std::from_chars(afterFirst + 1, end, second);
    if (secondError != std::errc() || afterSecond == end || *afterSecond != final) {
        return std::nullopt;
    }
    return std::pair{first, second};
}

// A DECRQM answer (CSI ? n ; state $ y): set, reset, or nothing for a mode not recognised.
std::optional<bool> ModeAnswer(std::string_view answer, int number) {
    const std::string prefix = "\x1b[?" + std::to_string(number) + ';';
    if (!answer.starts_with(prefix) || answer.size() < prefix.size() + 3 ||
        answer.substr(prefix.size() + 1, 2) != "$y") {
        return std::nullopt;
    }
    switch (answer[prefix.size()]) {
        case '1':
        case '3':
            return true;
        case '2':
        case '4':
            return false;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::string EnterRendererModes(const TerminalModes& modes) {
    std::string out;
    if (modes.leftRightMarginMode) {
        out += "\x1b[s";
    }
    out += PrivateModeSequence(kLeftRightMarginMode, false);
    out += "\x1b[r";
    for (const PrivateMode& mode : kPrivateModes) {
        out += PrivateModeSequence(mode.number, mode.rendererValue);
    }
    out += "\x1b[4l";
    for (const auto& [tracking, number] : kMouseModes) {
        out += PrivateModeSequence(number, false);
    }
    out += "\x1b>";
    out += kRendererCharacterSets;
    if (modes.cursorStyle.value_or(0) != 0) {
        out += "\x1b[0 q";
    }
    return out;
}

std::string RestoreModes(const TerminalModes& modes) {
    std::string out;
    if (modes.leftRightMarginMode) {
        out += PrivateModeSequence(kLeftRightMarginMode, true);
        if (modes.leftMargin > 0 || modes.rightMargin > 0) {
            out += PairSequence(modes.leftMargin, modes.rightMargin, 's');
        }
    }
    if (modes.topMargin > 0 || modes.bottomMargin > 0) {
        out += PairSequence(modes.topMargin, modes.bottomMargin, 'r');
    }
    for (const PrivateMode& mode : kPrivateModes) {
        if (modes.*mode.field != mode.rendererValue) {
            out += PrivateModeSequence(mode.number, modes.*mode.field);
        }
    }
    if (modes.insert) {
        out += "\x1b[4h";
    }
    for (const auto& [tracking, number] : kMouseModes) {
        if (modes.mouse == tracking) {
            out += PrivateModeSequence(number, true);
        }
    }
    if (modes.applicationKeypad) {
        out += "\x1b=";
    }
    for (const std::string& designation : modes.characterSets.designations) {
        if (!designation.empty()) {
            out += '\x1b';
            out += designation;
        }
    }
    const int invoked = modes.characterSets.invoked;
    if (invoked > 0 && invoked < static_cast<int>(std::size(kInvokeSet))) {
        out += kInvokeSet[invoked];
    }
    if (modes.cursorStyle.value_or(0) != 0) {
        out += "\x1b[" + std::to_string(*modes.cursorStyle) + " q";
    }
    return out;
}

TerminalModes AskModes(const AskTerminal& ask, TerminalModes known, TerminalSize size) {
    auto askMode = [&ask](int number) {
        return ModeAnswer(ask("\x1b[?" + std::to_string(number) + "$p"), number);
    };
    TerminalModes modes = std::move(known);
    for (const PrivateMode& mode : kPrivateModes) {
        if (const std::optional<bool> set = askMode(mode.number)) {
            modes.*mode.field = *set;
        }
    }
    if (const std::optional<bool> set = askMode(kLeftRightMarginMode)) {
        modes.leftRightMarginMode = *set;
    }
    std::optional<MouseTracking> mouse;
    for (const auto& [tracking, number] : kMouseModes) {
        if (const std::optional<bool> set = askMode(number)) {
            if (*set || !mouse) {
                mouse = *set ? tracking : MouseTracking::Off;
            }
        }
    }
    modes.mouse = mouse.value_or(modes.mouse);

    // A region that is the whole screen (or width) is none.
    if (const auto rows = PairAnswer(ask("\x1bP$qr\x1b\\"), 'r')) {
        const bool whole = rows->first <= 1 && rows->second >= size.rows;
        modes.topMargin = whole ? 0 : rows->first;
        modes.bottomMargin = whole ? 0 : rows->second;
    }
    if (const auto columns = PairAnswer(ask("\x1bP$qs\x1b\\"), 's')) {
        const bool whole = columns->first <= 1 && columns->second >= size.columns;
        modes.leftMargin = whole ? 0 : columns->first;
        modes.rightMargin = whole ? 0 : columns->second;
    }
    return modes;
}

}  // namespace kestrelon
