// The framing follows libtermkey's own: a CSI sequence runs from ESC [ (or 9Bh) to its first
// byte from 40h to 7Fh, an SS3 sequence is ESC O (or 8Fh) and one byte, a DCS or OSC string
// runs from ESC P, ESC ] (90h, 9Dh) to BEL, ESC \ or 9Ch, and an X10 mouse report (CSI M) has
// three bytes after its letter. The 8-bit introducers count only where a character starts, as
// a continuation byte of a UTF-8 character belongs to that character.
#include "host/key_framer.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>
#include <utility>

#include "host/utf8_lead.h"

namespace kestrelon {

namespace {

constexpr unsigned char kEscape = 0x1B;
constexpr unsigned char kCsi8 = 0x9B;
constexpr unsigned char kSs3Eight = 0x8F;
constexpr unsigned char kDcs8 = 0x90;
constexpr unsigned char kOsc8 = 0x9D;
constexpr unsigned char kStringTerminator8 = 0x9C;
constexpr unsigned char kBell = 0x07;

// A CSI sequence longer than this is no key: its bytes are reported as they come.
constexpr size_t kLongestCsi = 64;
// A control string is reported in pieces of this size, so that it holds no more.
constexpr size_t kLongestStringPiece = 4096;

// The key sequences libtermkey decodes safely: the cursor, editing and function keys with
// their modifiers (CSI n ; m letter, CSI n ; m ~, xterm's CSI 27 ; m ; c ~) and CSI c ; m u,
// each number at most a code point.
bool SafeKeySequence(std::string_view body, unsigned char final) {
    constexpr std::string_view kFinals = "ABCDEFGHPQRSZ~u";
    if (kFinals.find(static_cast<char>(final)) == std::string_view::npos) {
        return false;
    }
    constexpr int kMostParameters = 4;
    constexpr size_t kMostDigits = 7;
    constexpr long kLargest = 0x10FFFF;
    int parameters = 1;
    size_t digits = 0;
    long value = 0;
    for (const char c : body) {
        if (c == ';') {
            if (++parameters > kMostParameters) {
                return false;
            }
            digits = 0;
            value = 0;
        } else if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            if (++digits > kMostDigits || value > kLargest) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<FramedInput> KeyFramer::Push(std::string_view bytes) {
    std::vector<FramedInput> out;
    for (const char c : bytes) {
        Take(static_cast<unsigned char>(c), out);
    }
    // A sequence already partly reported goes on being reported as it comes, but for an ESC
    // at its end: a backslash in the next write ends the string with it.
    const size_t held = kept_.ends_with(static_cast<char>(kEscape)) ? 1 : 0;
    if (continued_ && kept_.size() > held) {
        Unknown(std::string_view(kept_).substr(0, kept_.size() - held), out);
        kept_.erase(0, kept_.size() - held);
    }
    return out;
}

std::vector<FramedInput> KeyFramer::Flush() {
    std::vector<FramedInput> out;
    // libtermkey gives up an unfinished character too: what comes next starts afresh.
    utf8Needed_ = 0;
    if (state_ == State::Ground) {
        return out;
    }
    const size_t introducer = kept_.starts_with(static_cast<char>(kEscape)) ? 2 : 1;
    const bool keyStart =
        !continued_ &&
        (state_ == State::Escape || state_ == State::Ss3 || state_ == State::LinuxKey ||
         (state_ == State::Csi && kept_.size() <= 16 &&
          std::all_of(kept_.begin() + static_cast<long>(std::min(introducer, kept_.size())),
                      kept_.end(), [](char c) { return (c >= '0' && c <= '9') || c == ';'; })));
    if (!kept_.empty()) {
        if (keyStart) {
            Decode(kept_, out);
        } else {
            Unknown(kept_, out);
        }
    }
    kept_.clear();
    continued_ = false;
    state_ = State::Ground;
    return out;
}

void KeyFramer::Decode(std::string_view bytes, Out& out) {
    if (!out.empty() && out.back().kind == FramedInput::Kind::Decode) {
        out.back().bytes += bytes;
        return;
    }
    out.push_back(FramedInput{FramedInput::Kind::Decode, std::string(bytes)});
}

void KeyFramer::Unknown(std::string_view bytes, Out& out) {
    out.push_back(FramedInput{FramedInput::Kind::Unknown, std::string(bytes)});
}

// For a byte from first to last in its state: the action, and the state the framer goes to
// before the action runs (none: it stays). The action may go on from there: take the byte
// again in that state, or go where the sequence so far decides.
struct KeyFramer::Transition {
    unsigned char first;
    unsigned char last;
    void (KeyFramer::*action)(unsigned char byte, Out& out);
    std::optional<State> next;
};

// Each state's transitions, of which a byte takes the first whose range holds it.
struct KeyFramer::Tables {
    using K = KeyFramer;
    using enum State;
    static constexpr Transition kInGround[] = {
        {kEscape, kEscape, &K::Start, Escape}, {kSs3Eight, kSs3Eight, &K::Introduce, Ss3},
        {kDcs8, kDcs8, &K::Introduce, String}, {kCsi8, kCsi8, &K::Introduce, Csi},
        {kOsc8, kOsc8, &K::Introduce, String}, {0x00, 0xFF, &K::Print, {}},
    };
    // Esc before anything but a sequence's introducer is its Alt prefix.
    static constexpr Transition kAfterEscape[] = {
        {'[', '[', &K::Keep, Csi},           {'O', 'O', &K::Keep, Ss3},
        {'P', 'P', &K::Keep, String},        {']', ']', &K::Keep, String},
        {0x00, 0xFF, &K::AltPrefix, Ground},
    };
    static constexpr Transition kInCsi[] = {
        {'[', '[', &K::OpenLinuxKey, Ground},
        {0x40, 0x7F, &K::EndCsi, Ground},
        {0x00, 0xFF, &K::KeepCsiByte, {}},
    };
    // The one byte after SS3, or after CSI [ (the Linux console's function keys).
    static constexpr Transition kKeyEnd[] = {
        {0x40, 0x7E, &K::EndKey, Ground},
        {0x00, 0xFF, &K::AbandonKey, Ground},
    };
    static constexpr Transition kInString[] = {
        {kBell, kBell, &K::EndString, Ground},
        {kStringTerminator8, kStringTerminator8, &K::EndString, Ground},
        {'\\', '\\', &K::Backslash, {}},
        {0x00, 0xFF, &K::KeepStringByte, {}},
    };
    static constexpr Transition kInMouse[] = {{0x00, 0xFF, &K::KeepMouseByte, {}}};
    static constexpr std::span<const Transition> kOfState[] = {
        kInGround, kAfterEscape, kInCsi, kKeyEnd, kKeyEnd, kInString, kInMouse,
    };
    static_assert(std::size(kOfState) == static_cast<size_t>(Mouse) + 1);
    // Each table ends with the whole range, so that every byte finds a transition.
    static_assert(std::ranges::all_of(kOfState, [](std::span<const Transition> table) {
        return table.back().first == 0x00 && table.back().last == 0xFF;
    }));
};

const KeyFramer::Transition& KeyFramer::TransitionOf(State state, unsigned char byte) {
    return *std::ranges::find_if(Tables::kOfState[static_cast<size_t>(state)],
                                 [byte](const Transition& transition) {
                                     return byte >= transition.first && byte <= transition.last;
                                 });
}

void KeyFramer::Take(unsigned char byte, Out& out) {
    const Transition& transition = TransitionOf(state_, byte);
    state_ = transition.next.value_or(state_);
    (this->*transition.action)(byte, out);
}

void KeyFramer::Print(unsigned char byte, Out& out) {
    if (utf8Needed_ > 0 && byte >= 0x80 && byte <= 0xBF) {
        --utf8Needed_;
    } else {
        utf8Needed_ = ContinuationsAfter(byte);
    }
    const auto c = static_cast<char>(byte);
    Decode(std::string_view(&c, 1), out);
}

// An 8-bit introducer starts a sequence only where a character starts.
void KeyFramer::Introduce(unsigned char byte, Out& out) {
    if (utf8Needed_ > 0) {
        state_ = State::Ground;
        Print(byte, out);
        return;
    }
    Start(byte, out);
}

void KeyFramer::Start(unsigned char byte, Out&) {
    utf8Needed_ = 0;
    kept_.assign(1, static_cast<char>(byte));
}

void KeyFramer::Keep(unsigned char byte, Out&) {
    kept_ += static_cast<char>(byte);
}

// libtermkey reads the Alt prefix with what follows it.
void KeyFramer::AltPrefix(unsigned char byte, Out& out) {
    Decode(std::exchange(kept_, {}), out);
    Take(byte, out);
}

void KeyFramer::KeepCsiByte(unsigned char byte, Out& out) {
    kept_ += static_cast<char>(byte);
    if (kept_.size() > kLongestCsi) {
        Unknown(std::exchange(kept_, {}), out);
        continued_ = true;
    }
}

void KeyFramer::OpenLinuxKey(unsigned char byte, Out& out) {
    if (continued_ || kept_ != "\x1b[") {
        EndCsi(byte, out);
        return;
    }
    kept_ += static_cast<char>(byte);
    state_ = State::LinuxKey;
}

void KeyFramer::EndCsi(unsigned char byte, Out& out) {
    const size_t introducer = kept_.starts_with(static_cast<char>(kEscape)) ? 2 : 1;
    const bool whole = !continued_;
    const bool noParameters = kept_.size() == introducer;
    kept_ += static_cast<char>(byte);
    continued_ = false;
    if (whole && noParameters && byte == 'M') {
        state_ = State::Mouse;  // X10 mouse report: three more bytes
        return;
    }
    const std::string sequence = std::exchange(kept_, {});
    const std::string_view body =
        std::string_view(sequence).substr(introducer, sequence.size() - introducer - 1);
    if (whole && SafeKeySequence(body, byte)) {
        Decode(sequence, out);
    } else {
        Unknown(sequence, out);
    }
}

void KeyFramer::EndKey(unsigned char byte, Out& out) {
    kept_ += static_cast<char>(byte);
    Decode(std::exchange(kept_, {}), out);
}

void KeyFramer::AbandonKey(unsigned char byte, Out& out) {
    Unknown(std::exchange(kept_, {}), out);
    Take(byte, out);
}

void KeyFramer::KeepStringByte(unsigned char byte, Out& out) {
    kept_ += static_cast<char>(byte);
    if (kept_.size() >= kLongestStringPiece && byte != kEscape) {
        Unknown(std::exchange(kept_, {}), out);
        continued_ = true;
    }
}

// ESC \ ends a string; a backslash after anything else is part of it.
void KeyFramer::Backslash(unsigned char byte, Out& out) {
    if (!kept_.ends_with(static_cast<char>(kEscape))) {
        KeepStringByte(byte, out);
        return;
    }
    state_ = State::Ground;
    EndString(byte, out);
}

void KeyFramer::EndString(unsigned char byte, Out& out) {
    kept_ += static_cast<char>(byte);
    Unknown(std::exchange(kept_, {}), out);
    continued_ = false;
}

void KeyFramer::KeepMouseByte(unsigned char byte, Out& out) {
    kept_ += static_cast<char>(byte);
    if (kept_.size() == (kept_[0] == static_cast<char>(kEscape) ? 6u : 5u)) {
        Unknown(std::exchange(kept_, {}), out);
        state_ = State::Ground;
    }
}

}  // namespace kestrelon
