// The framing follows libtermkey's own: a CSI sequence runs from ESC [ (or 9Bh) to its first
// byte from 40h to 7Fh, an SS3 sequence is ESC O (or 8Fh) and one byte, a DCS or OSC string
// runs from ESC P, ESC ] (90h, 9Dh) to BEL, ESC \ or 9Ch, and an X10 mouse report (CSI M) has
// three bytes after its letter. The 8-bit introducers count only where a character starts, as
// a continuation byte of a UTF-8 character belongs to that character.
#include "host/key_framer.h"

#include <algorithm>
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

bool IsFinal(unsigned char byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

}  // namespace

std::vector<FramedInput> KeyFramer::Push(std::string_view bytes) {
    std::vector<FramedInput> out;
    for (const char c : bytes) {
        Take(static_cast<unsigned char>(c), out);
    }
    // A sequence already partly reported goes on being reported as it comes.
    if (continued_ && !kept_.empty()) {
        Unknown(std::exchange(kept_, {}), out);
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

void KeyFramer::Decode(std::string_view bytes, std::vector<FramedInput>& out) {
    if (!out.empty() && out.back().kind == FramedInput::Kind::Decode) {
        out.back().bytes += bytes;
        return;
    }
    out.push_back(FramedInput{FramedInput::Kind::Decode, std::string(bytes)});
}

void KeyFramer::Unknown(std::string_view bytes, std::vector<FramedInput>& out) {
    out.push_back(FramedInput{FramedInput::Kind::Unknown, std::string(bytes)});
}

bool KeyFramer::StartsSequence(unsigned char byte) {
    switch (byte) {
        case kEscape:
            state_ = State::Escape;
            break;
        case kCsi8:
            state_ = State::Csi;
            break;
        case kSs3Eight:
            state_ = State::Ss3;
            break;
        case kDcs8:
        case kOsc8:
            state_ = State::String;
            break;
        default:
            return false;
    }
    kept_.assign(1, static_cast<char>(byte));
    return true;
}

void KeyFramer::Take(unsigned char byte, std::vector<FramedInput>& out) {
    const char c = static_cast<char>(byte);
    switch (state_) {
        case State::Ground:
            if (utf8Needed_ > 0 && byte >= 0x80 && byte <= 0xBF) {
                --utf8Needed_;
                Decode(std::string_view(&c, 1), out);
                return;
            }
            utf8Needed_ = 0;
            if (StartsSequence(byte)) {
                return;
            }
            utf8Needed_ = ContinuationsAfter(byte);
            Decode(std::string_view(&c, 1), out);
            return;
        case State::Escape:
            if (byte == '[' || byte == 'O' || byte == 'P' || byte == ']') {
                kept_ += c;
                state_ = byte == '[' ? State::Csi : byte == 'O' ? State::Ss3 : State::String;
                return;
            }
            // Esc before another sequence is its Alt prefix, which libtermkey reads with it.
            Decode(std::exchange(kept_, {}), out);
            state_ = State::Ground;
            Take(byte, out);
            return;
        case State::Csi:
            if (!continued_ && kept_ == "\x1b[" && byte == '[') {
                kept_ += c;
                state_ = State::LinuxKey;
                return;
            }
            if (byte >= 0x40 && byte <= 0x7F) {
                EndCsi(byte, out);
                return;
            }
            kept_ += c;
            if (kept_.size() > kLongestCsi) {
                Unknown(std::exchange(kept_, {}), out);
                continued_ = true;
            }
            return;
        case State::LinuxKey:
        case State::Ss3:
            if (IsFinal(byte)) {
                kept_ += c;
                Decode(std::exchange(kept_, {}), out);
                state_ = State::Ground;
                return;
            }
            Unknown(std::exchange(kept_, {}), out);
            state_ = State::Ground;
            Take(byte, out);
            return;
        case State::String: {
            const bool afterEscape = !kept_.empty() && kept_.back() == static_cast<char>(kEscape);
            kept_ += c;
            if (byte == kBell || byte == kStringTerminator8 || (afterEscape && byte == '\\')) {
                Unknown(std::exchange(kept_, {}), out);
                continued_ = false;
                state_ = State::Ground;
            } else if (kept_.size() >= kLongestStringPiece && byte != kEscape) {
                Unknown(std::exchange(kept_, {}), out);
                continued_ = true;
            }
            return;
        }
        case State::Mouse:
            kept_ += c;
            if (kept_.size() == (kept_[0] == static_cast<char>(kEscape) ? 6u : 5u)) {
                Unknown(std::exchange(kept_, {}), out);
                state_ = State::Ground;
            }
            return;
    }
}

void KeyFramer::EndCsi(unsigned char final, std::vector<FramedInput>& out) {
    const size_t introducer = kept_.starts_with(static_cast<char>(kEscape)) ? 2 : 1;
    const bool whole = !continued_;
    const bool noParameters = kept_.size() == introducer;
    kept_ += static_cast<char>(final);
    continued_ = false;
    if (whole && noParameters && final == 'M') {
        state_ = State::Mouse;  // X10 mouse report: three more bytes
        return;
    }
    state_ = State::Ground;
    const std::string sequence = std::exchange(kept_, {});
    const std::string_view body =
        std::string_view(sequence).substr(introducer, sequence.size() - introducer - 1);
    if (whole && SafeKeySequence(body, final)) {
        Decode(sequence, out);
    } else {
        Unknown(sequence, out);
    }
}

}  // namespace kestrelon
