// The child's output framed before libvterm 0.1.4 sees it. That version writes past its
// 16-entry argument array on a CSI with more parameters (a long SGR colour sequence is enough),
// loops for ever on REP before any character has been printed, and scrolls by a negative width
// when a C1 control arrives as UTF-8 text in insert mode. The framer follows libvterm's parser
// state and hands it only what it takes safely: each CSI whole, with its parameters capped at
// 16 (a long SGR split into several that set the same attributes), REP only after a character
// of known width, no C1 controls written as UTF-8 (they print nothing), ESC 8 as the CSI
// that restores the cursor onto the screen (a resize may have removed the row or column it was
// saved on), and a restore with nothing saved as a terminal does it (libvterm restores a zeroed
// cursor). Everything else passes unchanged, so the framed stream does not depend on how the
// output was cut into writes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrelon {

// A control sequence as it reaches libvterm: a CSI (its leader such as '?', parameters,
// intermediate bytes and final byte) or, with csi false, an escape sequence's final byte.
struct FramedSequence {
    bool csi = false;
    std::string_view leader = {};
    std::string_view parameters = {};
    std::string_view intermediates = {};
    char final = 0;
};

class ShadowFramer {
  public:
    using SequenceWatch = std::function<void(const FramedSequence&)>;

    explicit ShadowFramer(SequenceWatch watch) : watch_(std::move(watch)) {}

    // Appends to `out` what libvterm is to be given for these bytes. The start of an
    // unfinished sequence is kept for the next call. Returns where in `out` the run of text at
    // its end begins: after the last control or sequence appended, 0 if none.
    size_t Frame(std::string_view bytes, std::string& out);

    // What has been handed on ends outside any sequence, control string and character: text
    // after it is plain text wherever it is cut.
    bool HandedOnClean() const { return !inString_; }

    // The character set libvterm has invoked into GL: 0 for G0 (SI), 1 for G1 (SO), 2 and 3
    // after LS2 and LS3.
    int InvokedSet() const { return shiftedIn_; }

    // Appends to `out` what leaves libvterm outside any control string, before sequences of
    // the shadow's own are fed to it (a resize): a string begun is cancelled, and the rest of
    // it is dropped (a title or a status request cut by a resize; its controls still act).
    void Interrupt(std::string& out);

  private:
    // Where the framer is in libvterm's parser: text (also inside a control string, with
    // inString_), after ESC (and after intermediate bytes), in a CSI's leader, arguments or
    // intermediates, or in the rest of a string cancelled by Interrupt (and after an ESC in
    // it, as ESC \ ends it too).
    enum class State : uint8_t {
        Ground,
        Escape,
        EscapeIntermediate,
        CsiLeader,
        CsiArguments,
        CsiIntermediates,
        Dropped,
        DroppedEscape,
    };
    // What a byte made of the framed stream: nothing yet (or only text ended early by it),
    // text, or a control, a sequence or string contents (which end libvterm's run of text).
    enum class Taken : uint8_t { Nothing, Text, Control };
    struct Transition;
    struct Tables;

    static const Transition& TransitionOf(State state, unsigned char byte);
    Taken Take(unsigned char byte, std::string& out);
    size_t TakeAsciiRun(std::string_view rest, std::string& out);  // how many bytes it took

    // The actions of the transitions.
    Taken Ignore(unsigned char byte, std::string& out);
    Taken HandOn(unsigned char byte, std::string& out);
    Taken HandOnControl(unsigned char byte, std::string& out);
    Taken EndString(unsigned char byte, std::string& out);
    Taken StartEscape(unsigned char byte, std::string& out);
    Taken RetakeEscape(unsigned char byte, std::string& out);
    Taken KeepEscapeIntermediate(unsigned char byte, std::string& out);
    Taken HandOnC1(unsigned char byte, std::string& out);
    Taken EndEscape(unsigned char byte, std::string& out);
    Taken StartCsi(unsigned char byte, std::string& out);
    Taken KeepLeader(unsigned char byte, std::string& out);
    Taken KeepDigit(unsigned char byte, std::string& out);
    Taken KeepSeparator(unsigned char byte, std::string& out);
    Taken KeepCsiIntermediate(unsigned char byte, std::string& out);
    Taken EndCsi(unsigned char byte, std::string& out);
    Taken TakeText(unsigned char byte, std::string& out);

    void TakeCharacterByte(unsigned char byte, std::string& out);
    void NoteCharacter(uint32_t codePoint);
    void NoteEscape(std::string_view intermediates, char final);
    void EmitCsi(size_t first, size_t count, char final, std::string& out);
    void EmitSgr(std::string& out);
    void Emit(const FramedSequence& sequence, std::string& out);
    void Append(const FramedSequence& sequence, std::string& out);
    void RestoreWithNothingSaved(std::string& out);

    SequenceWatch watch_;

    State state_ = State::Ground;
    std::string escapeIntermediates_;
    bool inString_ = false;  // libvterm, given what has been handed on, is inside OSC or DCS
    std::string leader_;
    std::vector<std::string> parameters_;
    std::string separators_;  // ';' or ':' after each parameter but the last
    std::string intermediates_;

    std::string character_;  // the UTF-8 character begun, kept until it is whole
    int utf8Needed_ = 0;     // continuation bytes it still needs
    uint32_t codePoint_ = 0;
    bool repeatable_ = false;     // the last character printed is one REP may repeat
    bool afterNonAscii_ = false;  // what has been handed on ends in a UTF-8 character
    // The character sets G0-G3 known to print ASCII, UK or line drawing, a bit each; the set
    // invoked; a single shift pending.
    static constexpr uint8_t kKnownAtReset = 1;
    uint8_t knownSets_ = kKnownAtReset;
    int shiftedIn_ = 0;
    bool singleShift_ = false;
    bool cursorSaved_ = false;
};

}  // namespace kestrelon
