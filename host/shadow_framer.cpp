// The model of libvterm 0.1.4's parser: NUL and DEL are ignored everywhere; CAN and SUB cancel
// any sequence; ESC aborts a CSI and starts an escape (ESC \ ends a control string, any other
// escape ends it too; ESC [, ESC ] and ESC P start a CSI, an OSC and a DCS after any
// intermediate bytes, and ESC with another byte from 40h to 5Fh is a C1 control only without
// them); other C0 controls act at once, also in the middle of a sequence; a CSI
// is leader bytes (3Ch-3Fh), parameters (digits, ';' and ':', each separator one more
// argument), intermediate bytes (20h-2Fh) and a final byte (40h-7Eh), and any other byte
// abandons it. A C0 control inside a CSI is handed on before the CSI, which libvterm would
// have acted on at the same point.
#include "host/shadow_framer.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <span>
#include <utility>

#include "host/utf8_lead.h"

namespace kestrelon {

namespace {

constexpr unsigned char kEscape = 0x1B;
constexpr unsigned char kCancel = 0x18;
constexpr unsigned char kSubstitute = 0x1A;
constexpr unsigned char kBell = 0x07;
constexpr unsigned char kShiftIn = 0x0F;

// libvterm's argument array.
constexpr size_t kMostArguments = 16;
// Leader and intermediate bytes libvterm keeps (it drops the rest).
constexpr size_t kMostMarkers = 15;
// Larger parameters are taken as this (libvterm keeps them in a long that a flag bit shares).
constexpr size_t kMostDigits = 5;
constexpr std::string_view kLargestParameter = "65535";

// Characters whose width is one column in libvterm's table, which REP can repeat: printable
// ASCII, Latin letters and signs up to U+02FF (no combining marks there, but the soft
// hyphen), box drawing and block elements.
bool Repeatable(uint32_t codePoint) {
    return (codePoint >= 0x20 && codePoint <= 0x7E) ||
           (codePoint >= 0xA0 && codePoint <= 0x2FF && codePoint != 0xAD) ||
           (codePoint >= 0x2500 && codePoint <= 0x259F);
}

bool IsPrintableAscii(unsigned char byte) {
    return byte >= 0x20 && byte <= 0x7E;
}

// libvterm 0.1.4 saves and restores the cursor (its position, the pen and the cursor's look)
// on DECSC and DECRC (ESC 7, ESC 8), and on DEC modes 1048 and 1049 (set saves, reset
// restores), of which it reads a sequence's first parameter only.
enum class CursorSave : uint8_t { None, Save, Restore, RestoreAndLeaveAlternateScreen };

CursorSave CursorSaveOf(const FramedSequence& sequence) {
    if (!sequence.intermediates.empty()) {
        return CursorSave::None;
    }
    if (!sequence.csi) {
        return sequence.final == '7'   ? CursorSave::Save
               : sequence.final == '8' ? CursorSave::Restore
                                       : CursorSave::None;
    }
    if (sequence.leader != "?" || (sequence.final != 'h' && sequence.final != 'l')) {
        return CursorSave::None;
    }
    const std::string_view mode =
        sequence.parameters.substr(0, sequence.parameters.find_first_of(";:"));
    if (mode != "1048" && mode != "1049") {
        return CursorSave::None;
    }
    if (sequence.final == 'h') {
        return CursorSave::Save;
    }
    return mode == "1049" ? CursorSave::RestoreAndLeaveAlternateScreen : CursorSave::Restore;
}

}  // namespace

// libvterm's runs of text are those of the framed stream: bytes the framer drops (a broken
// sequence, a REP it does not risk) leave the text on both sides of them one run.
size_t ShadowFramer::Frame(std::string_view bytes, std::string& out) {
    size_t runStart = 0;
    for (size_t at = 0; at < bytes.size(); ++at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        const size_t before = out.size();
        const Taken taken = Take(byte, out);
        if (out.size() != before) {
            afterNonAscii_ = static_cast<unsigned char>(out.back()) >= 0x80;
        }
        if (taken == Taken::Control) {
            runStart = out.size();
        } else if (taken == Taken::Text && IsPrintableAscii(byte)) {
            at += TakeAsciiRun(bytes.substr(at + 1), out);
        }
    }
    return runStart;
}

void ShadowFramer::Interrupt(std::string& out) {
    if (!inString_) {
        return;
    }
    out += static_cast<char>(kCancel);
    afterNonAscii_ = false;
    inString_ = false;
    if (state_ == State::EscapeIntermediate) {
        return;  // libvterm, given the escape so far, would have left the string already
    }
    state_ = state_ == State::Escape ? State::DroppedEscape : State::Dropped;
    character_.clear();
    utf8Needed_ = 0;
}

// For a byte from first to last in its state: the action, and the state the framer goes to
// before the action runs (none: it stays), from which the action may take the byte again.
struct ShadowFramer::Transition {
    unsigned char first;
    unsigned char last;
    Taken (ShadowFramer::*action)(unsigned char byte, std::string& out);
    std::optional<State> next;
};

// Each state's transitions, of which a byte takes the first whose range holds it.
struct ShadowFramer::Tables {
    using S = ShadowFramer;
    using enum State;
    static constexpr Transition kControls[] = {
        {0x00, 0x00, &S::HandOn, {}},
        {0x7F, 0x7F, &S::HandOn, {}},
        {kCancel, kCancel, &S::EndString, Ground},
        {kSubstitute, kSubstitute, &S::EndString, Ground},
        {kEscape, kEscape, &S::StartEscape, Escape},
        {kBell, kBell, &S::EndString, {}},
        {0x01, 0x1F, &S::HandOnControl, {}},
    };
    static constexpr Transition kGround[] = {{0x00, 0xFF, &S::TakeText, {}}};
    // libvterm starts a CSI, an OSC or a DCS at ESC [, ESC ] and ESC P even after intermediate
    // bytes, which it then forgets (ESC # [ starts a CSI); ESC and another byte from 40h to
    // 5Fh is a C1 control only without them (ESC ( B designates ASCII). Other bytes are
    // dropped and the escape goes on.
    static constexpr Transition kEscapeStart[] = {
        {'[', '[', &S::StartCsi, CsiLeader},
        {']', ']', &S::HandOnC1, Ground},
        {'P', 'P', &S::HandOnC1, Ground},
        {0x20, 0x2F, &S::KeepEscapeIntermediate, EscapeIntermediate},
        {0x40, 0x5F, &S::HandOnC1, Ground},
        {0x30, 0x7E, &S::EndEscape, Ground},
        {0x00, 0xFF, &S::Ignore, {}},
    };
    static constexpr Transition kEscapeIntermediate[] = {
        {'[', '[', &S::StartCsi, CsiLeader}, {']', ']', &S::HandOnC1, Ground},
        {'P', 'P', &S::HandOnC1, Ground},    {0x20, 0x2F, &S::KeepEscapeIntermediate, {}},
        {0x30, 0x7E, &S::EndEscape, Ground}, {0x00, 0xFF, &S::Ignore, {}},
    };
    // Leader bytes, then parameters, then intermediate bytes, then the final byte; any other
    // byte abandons the sequence.
    static constexpr Transition kCsiLeader[] = {
        {0x3C, 0x3F, &S::KeepLeader, {}},
        {'0', '9', &S::KeepDigit, CsiArguments},
        {':', ';', &S::KeepSeparator, CsiArguments},
        {0x20, 0x2F, &S::KeepCsiIntermediate, CsiIntermediates},
        {0x40, 0x7E, &S::EndCsi, Ground},
        {0x00, 0xFF, &S::Ignore, Ground},
    };
    static constexpr Transition kCsiArguments[] = {
        {'0', '9', &S::KeepDigit, {}},
        {':', ';', &S::KeepSeparator, {}},
        {0x20, 0x2F, &S::KeepCsiIntermediate, CsiIntermediates},
        {0x40, 0x7E, &S::EndCsi, Ground},
        {0x00, 0xFF, &S::Ignore, Ground},
    };
    static constexpr Transition kCsiIntermediates[] = {
        {0x20, 0x2F, &S::KeepCsiIntermediate, {}},
        {0x40, 0x7E, &S::EndCsi, Ground},
        {0x00, 0xFF, &S::Ignore, Ground},
    };
    // The rest of a cancelled string, as libvterm would take it in the string, handing on
    // only its controls. ESC \ ends it; ESC and any other byte end it and go on as an escape.
    static constexpr Transition kDropped[] = {
        {kCancel, kCancel, &S::Ignore, Ground},
        {kSubstitute, kSubstitute, &S::Ignore, Ground},
        {kEscape, kEscape, &S::Ignore, DroppedEscape},
        {kBell, kBell, &S::Ignore, Ground},
        {0x01, 0x1F, &S::HandOnControl, {}},
        {0x00, 0xFF, &S::Ignore, {}},
    };
    static constexpr Transition kDroppedEscape[] = {
        {kCancel, kCancel, &S::Ignore, Ground},
        {kSubstitute, kSubstitute, &S::Ignore, Ground},
        {kEscape, kEscape, &S::StartEscape, Escape},
        {0x01, 0x1F, &S::HandOnControl, {}},
        {'\\', '\\', &S::Ignore, Ground},
        {0x20, 0x7E, &S::RetakeEscape, Escape},
        {0x80, 0xFF, &S::RetakeEscape, Escape},
        {0x00, 0xFF, &S::Ignore, {}},
    };
    static constexpr std::span<const Transition> kOfState[] = {
        kGround,           kEscapeStart, kEscapeIntermediate, kCsiLeader, kCsiArguments,
        kCsiIntermediates, kDropped,     kDroppedEscape,
    };
    static_assert(std::size(kOfState) == static_cast<size_t>(DroppedEscape) + 1);
    // Each table ends with the whole range, so that every byte finds a transition.
    static_assert(std::ranges::all_of(kOfState, [](std::span<const Transition> table) {
        return table.back().first == 0x00 && table.back().last == 0xFF;
    }));
};

namespace {

// Where the first transition whose range holds the byte stands in the table (its size if none).
template <typename Transition>
constexpr size_t FirstHolding(std::span<const Transition> table, unsigned char byte) {
    size_t at = 0;
    while (at < table.size() && (byte < table[at].first || byte > table[at].last)) {
        ++at;
    }
    return at;
}

}  // namespace

// Every state's transition for every byte, found once: the child's output is framed byte by
// byte wherever it is not plain text. The controls come first in every state but a cancelled
// string's, which takes them as libvterm takes them in a string.
const ShadowFramer::Transition& ShadowFramer::TransitionOf(State state, unsigned char byte) {
    using ByByte = std::array<std::array<const Transition*, 256>, std::size(Tables::kOfState)>;
    static constexpr ByByte kByByte = [] {
        const std::span<const Transition> controls = Tables::kControls;
        ByByte byByte{};
        for (size_t row = 0; row < byByte.size(); ++row) {
            const bool controlsFirst = row != static_cast<size_t>(State::Dropped) &&
                                       row != static_cast<size_t>(State::DroppedEscape);
            for (size_t value = 0; value < 256; ++value) {
                const auto c = static_cast<unsigned char>(value);
                const size_t control = controlsFirst ? FirstHolding(controls, c) : controls.size();
                const std::span<const Transition> table = Tables::kOfState[row];
                byByte[row][value] = control < controls.size()
                                         ? controls.data() + control
                                         : table.data() + FirstHolding(table, c);
            }
        }
        return byByte;
    }();
    return *kByByte[static_cast<size_t>(state)][byte];
}

// After a printable ASCII character taken as text, each printable ASCII byte that follows
// would be handed on as it is and leave the state as the last of them does: the run is
// copied whole.
size_t ShadowFramer::TakeAsciiRun(std::string_view rest, std::string& out) {
    const auto end = std::find_if_not(rest.begin(), rest.end(), [](char c) {
        return IsPrintableAscii(static_cast<unsigned char>(c));
    });
    const auto length = static_cast<size_t>(end - rest.begin());
    if (length > 0) {
        out.append(rest.data(), length);
        NoteCharacter(static_cast<unsigned char>(rest[length - 1]));
    }
    return length;
}

ShadowFramer::Taken ShadowFramer::Take(unsigned char byte, std::string& out) {
    // A character is handed on whole: libvterm does not join one cut between writes, and
    // keeps a broken one pending across controls. One broken off by anything but its
    // continuation bytes is U+FFFD, as libvterm shows it.
    if (!character_.empty() && (byte < 0x80 || byte > 0xBF)) {
        out += "\xEF\xBF\xBD";
        character_.clear();
        utf8Needed_ = 0;
        repeatable_ = false;
        afterNonAscii_ = true;
    }
    const Transition& transition = TransitionOf(state_, byte);
    state_ = transition.next.value_or(state_);
    return (this->*transition.action)(byte, out);
}

ShadowFramer::Taken ShadowFramer::Ignore(unsigned char, std::string&) {
    return Taken::Nothing;
}

ShadowFramer::Taken ShadowFramer::HandOn(unsigned char byte, std::string& out) {
    out += static_cast<char>(byte);
    return Taken::Control;
}

ShadowFramer::Taken ShadowFramer::HandOnControl(unsigned char byte, std::string& out) {
    if (byte == 0x0E || byte == 0x0F) {
        shiftedIn_ = byte == 0x0F ? 0 : 1;  // SI and SO invoke G0 and G1
    }
    return HandOn(byte, out);
}

// CAN and SUB cancel a string, BEL ends one (also after an ESC the framer still holds); outside
// one, BEL is a control as any other.
ShadowFramer::Taken ShadowFramer::EndString(unsigned char byte, std::string& out) {
    inString_ = false;
    return HandOn(byte, out);
}

ShadowFramer::Taken ShadowFramer::StartEscape(unsigned char, std::string&) {
    escapeIntermediates_.clear();
    return Taken::Nothing;
}

// ESC in a cancelled string and a byte that is not its end: the escape, with that byte.
ShadowFramer::Taken ShadowFramer::RetakeEscape(unsigned char byte, std::string& out) {
    escapeIntermediates_.clear();
    return Take(byte, out);
}

ShadowFramer::Taken ShadowFramer::KeepEscapeIntermediate(unsigned char byte, std::string&) {
    if (escapeIntermediates_.size() < kMostMarkers) {
        escapeIntermediates_ += static_cast<char>(byte);
    }
    return Taken::Nothing;
}

// What is handed on of an escape ends a control string libvterm is in; ESC ] and ESC P start
// one (OSC and DCS; libvterm 0.1.4 has no SOS, PM or APC strings).
ShadowFramer::Taken ShadowFramer::HandOnC1(unsigned char byte, std::string& out) {
    out += static_cast<char>(kEscape);
    out += static_cast<char>(byte);
    if (byte == 'N' || byte == 'O') {
        singleShift_ = true;
    }
    inString_ = byte == ']' || byte == 'P';
    return Taken::Control;
}

ShadowFramer::Taken ShadowFramer::EndEscape(unsigned char byte, std::string& out) {
    inString_ = false;
    Emit(FramedSequence{.intermediates = escapeIntermediates_, .final = static_cast<char>(byte)},
         out);
    return Taken::Control;
}

// A CSI that ends a control string ends it at once, as the framer may drop the CSI (or it may
// never end).
ShadowFramer::Taken ShadowFramer::StartCsi(unsigned char, std::string& out) {
    leader_.clear();
    parameters_.assign(1, std::string());
    separators_.clear();
    intermediates_.clear();
    if (std::exchange(inString_, false)) {
        out += static_cast<char>(kCancel);
        return Taken::Control;
    }
    return Taken::Nothing;
}

ShadowFramer::Taken ShadowFramer::KeepLeader(unsigned char byte, std::string&) {
    if (leader_.size() < kMostMarkers) {
        leader_ += static_cast<char>(byte);
    }
    return Taken::Nothing;
}

ShadowFramer::Taken ShadowFramer::KeepDigit(unsigned char byte, std::string&) {
    std::string& parameter = parameters_.back();
    if (parameter == "0") {
        parameter.clear();  // leading zeros say nothing
    }
    if (parameter.size() < kMostDigits) {
        parameter += static_cast<char>(byte);
    } else {
        parameter = kLargestParameter;
    }
    if (parameter.size() == kMostDigits && parameter > kLargestParameter) {
        parameter = kLargestParameter;
    }
    return Taken::Nothing;
}

ShadowFramer::Taken ShadowFramer::KeepSeparator(unsigned char byte, std::string&) {
    separators_ += static_cast<char>(byte);
    parameters_.emplace_back();
    return Taken::Nothing;
}

ShadowFramer::Taken ShadowFramer::KeepCsiIntermediate(unsigned char byte, std::string&) {
    if (intermediates_.size() < kMostMarkers) {
        intermediates_ += static_cast<char>(byte);
    }
    return Taken::Nothing;
}

ShadowFramer::Taken ShadowFramer::EndCsi(unsigned char byte, std::string& out) {
    const auto final = static_cast<char>(byte);
    const bool plain = leader_.empty() && intermediates_.empty();
    if (plain && final == 'b' && !repeatable_) {
        return Taken::Nothing;  // REP with no character of known width to repeat
    }
    if (plain && final == 'm' && parameters_.size() > kMostArguments) {
        EmitSgr(out);
    } else {
        EmitCsi(0, std::min(parameters_.size(), kMostArguments), final, out);
    }
    return Taken::Control;
}

ShadowFramer::Taken ShadowFramer::TakeText(unsigned char byte, std::string& out) {
    TakeCharacterByte(byte, out);
    if (inString_) {
        repeatable_ = false;  // nothing printed: REP is not risked on what libvterm did
        return Taken::Control;
    }
    return Taken::Text;
}

void ShadowFramer::TakeCharacterByte(unsigned char byte, std::string& out) {
    if (byte >= 0x80 && byte <= 0xBF) {
        if (character_.empty()) {
            out += static_cast<char>(byte);  // a stray continuation byte prints U+FFFD
            repeatable_ = false;
            afterNonAscii_ = true;
            return;
        }
        // U+0080 to U+009F, the C1 controls written as UTF-8: libvterm would print them as
        // characters of width -1. They print nothing.
        if (character_ == "\xC2" && byte <= 0x9F) {
            character_.clear();
            utf8Needed_ = 0;
            return;
        }
        character_ += static_cast<char>(byte);
        codePoint_ = (codePoint_ << 6) | (byte & 0x3Fu);
        if (--utf8Needed_ == 0) {
            out += character_;
            character_.clear();
            NoteCharacter(codePoint_);
            afterNonAscii_ = true;
        }
        return;
    }
    const int needed = ContinuationsAfter(byte);
    if (needed == 0) {
        // libvterm takes a run of text that starts with a UTF-8 character through the UTF-8
        // decoder to its end, ASCII included, and one that starts with ASCII through the
        // character set invoked: where a run begins would decide whether the line drawing
        // set applies. A NUL (which libvterm ignores) starts each ASCII run afresh.
        if (byte < 0x80 && afterNonAscii_ && !inString_) {
            out += '\0';
        }
        afterNonAscii_ = byte >= 0x80;
        out += static_cast<char>(byte);
        NoteCharacter(byte < 0x80 ? byte : 0xFFFD);
        return;
    }
    character_.assign(1, static_cast<char>(byte));
    utf8Needed_ = needed;
    codePoint_ = byte & (0x3Fu >> needed);
    repeatable_ = false;
}

// Character sets: REP is risked only on a character printed through ASCII, the UK set or
// the DEC line drawing set (an unknown set may print nothing, which REP would repeat for
// ever).
void ShadowFramer::NoteEscape(std::string_view intermediates, char final) {
    if (intermediates.empty()) {
        if (final == 'c') {
            repeatable_ = false;  // a full reset forgets the last character and the sets
            knownSets_ = kKnownAtReset;
            shiftedIn_ = 0;
        } else if (final == 'n' || final == 'o') {
            shiftedIn_ = final == 'n' ? 2 : 3;  // LS2, LS3
        }
        return;
    }
    constexpr std::string_view kDesignate94 = "()*+";
    constexpr std::string_view kDesignate96 = "-./";
    const char how = intermediates[0];
    size_t set = kDesignate94.find(how);
    const bool known = set != std::string_view::npos && intermediates.size() == 1 &&
                       (final == 'B' || final == 'A' || final == '0');
    if (set == std::string_view::npos) {
        set = kDesignate96.find(how);
        if (set == std::string_view::npos) {
            return;
        }
        ++set;
    }
    knownSets_ = static_cast<uint8_t>(known ? knownSets_ | (1u << set) : knownSets_ & ~(1u << set));
}

void ShadowFramer::NoteCharacter(uint32_t codePoint) {
    repeatable_ = Repeatable(codePoint) && !singleShift_ && ((knownSets_ >> shiftedIn_) & 1u) != 0;
    singleShift_ = false;
}

// Parameters [first, first + count) as one CSI with this sequence's leader, intermediates and
// final byte.
void ShadowFramer::EmitCsi(size_t first, size_t count, char final, std::string& out) {
    std::string parameters;
    for (size_t i = first; i < first + count; ++i) {
        if (i > first) {
            parameters += separators_[i - 1];
        }
        parameters += parameters_[i];
    }
    Emit(FramedSequence{.csi = true,
                        .leader = leader_,
                        .parameters = parameters,
                        .intermediates = intermediates_,
                        .final = final},
         out);
}

// Restores of the saved cursor. libvterm 0.1.4 keeps the cursor saved on a row or column that a
// resize has since removed, and puts it back there on ESC 8, unchecked, to write past its rows
// (or crash) at the next operation; after a CSI (DEC mode 1048 or 1049 reset) it moves the
// cursor back onto the screen (within the margins in origin mode), as a terminal does: ESC 8 is
// handed on as that CSI. A restore with nothing saved is handed on as what a terminal does
// then: libvterm would restore the cursor it never saved, a pen of black on black (not the
// default colours) and a hidden cursor.
void ShadowFramer::Emit(const FramedSequence& sequence, std::string& out) {
    static constexpr FramedSequence kRestoreCursor{
        .csi = true, .leader = "?", .parameters = "1048", .final = 'l'};
    static constexpr FramedSequence kLeaveAlternateScreen{
        .csi = true, .leader = "?", .parameters = "1047", .final = 'l'};
    switch (CursorSaveOf(sequence)) {
        case CursorSave::None:
            break;
        case CursorSave::Save:
            cursorSaved_ = true;
            break;
        case CursorSave::Restore:
            if (!cursorSaved_) {
                RestoreWithNothingSaved(out);
                return;
            }
            if (!sequence.csi) {
                Append(kRestoreCursor, out);
                return;
            }
            break;
        case CursorSave::RestoreAndLeaveAlternateScreen:
            if (!cursorSaved_) {
                Append(kLeaveAlternateScreen, out);
                RestoreWithNothingSaved(out);
                return;
            }
            break;
    }
    Append(sequence, out);
}

void ShadowFramer::Append(const FramedSequence& sequence, std::string& out) {
    out += static_cast<char>(kEscape);
    if (sequence.csi) {
        out += '[';
        out += sequence.leader;
        out += sequence.parameters;
    } else {
        NoteEscape(sequence.intermediates, sequence.final);
    }
    out += sequence.intermediates;
    out += sequence.final;
    watch_(sequence);
}

// As a terminal restores the cursor when none was saved: home, origin mode reset, no
// character attributes, and the default character sets (ASCII in G0 to G3, G0 invoked).
void ShadowFramer::RestoreWithNothingSaved(std::string& out) {
    static constexpr FramedSequence kReset[] = {
        {.csi = true, .leader = "?", .parameters = "6", .final = 'l'},
        {.csi = true, .final = 'H'},
        {.csi = true, .final = 'm'},
        {.intermediates = "(", .final = 'B'},
        {.intermediates = ")", .final = 'B'},
        {.intermediates = "*", .final = 'B'},
        {.intermediates = "+", .final = 'B'},
    };
    for (const FramedSequence& sequence : kReset) {
        Append(sequence, out);
    }
    out += static_cast<char>(kShiftIn);
    shiftedIn_ = 0;
}

// A long SGR as several, each of whole attributes: a parameter with its ':' sub-parameters,
// and 38, 48 or 58 with the ";5;n" or ";2;r;g;b" of its colour.
void ShadowFramer::EmitSgr(std::string& out) {
    const size_t total = parameters_.size();
    size_t start = 0;  // of the SGR being gathered
    size_t at = 0;
    while (at < total) {
        size_t end = at + 1;
        while (end < total && separators_[end - 1] == ':') {
            ++end;
        }
        const std::string& value = parameters_[at];
        if (end == at + 1 && (value == "38" || value == "48" || value == "58") && end < total &&
            separators_[at] == ';') {
            if (parameters_[end] == "5") {
                end = std::min(total, at + 3);
            } else if (parameters_[end] == "2") {
                end = std::min(total, at + 5);
            }
        }
        if (end - start > kMostArguments) {
            if (at > start) {
                EmitCsi(start, at - start, 'm', out);
                start = at;
            }
            if (end - start > kMostArguments) {
                EmitCsi(start, kMostArguments, 'm', out);  // one attribute of too many parts
                start = end;
            }
        }
        at = end;
    }
    if (start < total) {
        EmitCsi(start, total - start, 'm', out);
    }
}

}  // namespace kestrelon
