// libtermkey behind the key decoder. Each key's bytes are known from how many bytes
// libtermkey removed from its buffer for it, except for sequences it does not know (an
// unrecognised CSI, OSC or DCS sequence): of those it removes only the introducer and drops
// the rest at its next call, so their length is taken from the framing that libtermkey uses
// to find their end.
#include "host/key_decoder.h"

#include <termkey.h>

#include <charconv>
#include <cstring>
#include <utility>

#include "host/termkey_keys.h"

namespace kestrelon {

namespace {

// The xterm terminfo entries name the modified function keys F13-F63 (Alt+F10 is kf58), so
// libtermkey would report them as plain F13 and up. Hidden, they decode as F1-F12 with
// their modifiers.
const char* HideShiftedFunctionKeys(const char* name, const char* value, void*) {
    constexpr std::string_view kPrefix = "key_f";
    const std::string_view key(name);
    if (key.starts_with(kPrefix)) {
        int number = 0;
        const char* first = key.data() + kPrefix.size();
        const auto [end, error] = std::from_chars(first, key.data() + key.size(), number);
        if (error == std::errc() && end == key.data() + key.size() && number >= 13) {
            return nullptr;
        }
    }
    return value;
}

bool KeepsSequenceTail(TermKeyType type) {
    return type == TERMKEY_TYPE_UNKNOWN_CSI || type == TERMKEY_TYPE_DCS || type == TERMKEY_TYPE_OSC;
}

constexpr char kEscape = 0x1B;

// The length of the control sequence or control string at the start of `bytes`, as
// libtermkey frames it: a CSI sequence ends at its first byte from 40h to 7Eh, an OSC or
// DCS string at the string terminator (ESC \\ or 9Ch) or BEL. Zero if it does not end here.
size_t SequenceLength(std::string_view bytes, TermKeyType type) {
    size_t start = 0;
    if (bytes.size() >= 2 && bytes[0] == kEscape) {
        start = 2;
    } else if (!bytes.empty() && static_cast<unsigned char>(bytes[0]) >= 0x80) {
        start = 1;
    } else {
        return 0;
    }
    for (size_t i = start; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (type == TERMKEY_TYPE_UNKNOWN_CSI) {
            if (byte >= 0x40 && byte <= 0x7E) {
                return i + 1;
            }
        } else if (byte == 0x07 || byte == 0x9C) {
            return i + 1;
        } else if (byte == kEscape && i + 1 < bytes.size() && bytes[i + 1] == '\\') {
            return i + 2;
        }
    }
    return 0;
}

size_t HeldByLibrary(TermKey* termKey) {
    return termkey_get_buffer_size(termKey) - termkey_get_buffer_remaining(termKey);
}

using GetKey = TermKeyResult (*)(TermKey*, TermKeyKey*);

// One key from libtermkey, with the count of its bytes that libtermkey removed for it.
// `deferred` bytes of the previous key, removed first, are not counted again.
std::optional<size_t> TakeKey(TermKey* termKey, GetKey getKey, size_t& deferred, TermKeyKey& key) {
    std::memset(&key, 0, sizeof key);
    const size_t before = HeldByLibrary(termKey);
    const TermKeyResult result = getKey(termKey, &key);
    const size_t removed = before - HeldByLibrary(termKey);
    const size_t dropped = std::min(removed, deferred);
    deferred -= dropped;
    if (result != TERMKEY_RES_KEY) {
        return std::nullopt;
    }
    return removed - dropped;
}

TermKey* NewTermKey(const std::string& terminalName) {
    // Not started at once: the terminfo hook has to be in place before the table loads.
    constexpr int kFlags =
        TERMKEY_FLAG_NOSTART | TERMKEY_FLAG_NOTERMIOS | TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_CONVERTKP;
    TermKey* termKey = termkey_new_abstract(terminalName.c_str(), kFlags);
    if (termKey == nullptr) {
        return nullptr;
    }
    termkey_hook_terminfo_getstr(termKey, HideShiftedFunctionKeys, nullptr);
    if (!termkey_start(termKey)) {
        termkey_destroy(termKey);
        return nullptr;
    }
    return termKey;
}

}  // namespace

void KeyDecoder::TermKeyDeleter::operator()(TermKey* termKey) const {
    termkey_destroy(termKey);
}

std::optional<KeyDecoder> KeyDecoder::Create(const std::string& terminalName) {
    TermKey* termKey = NewTermKey(terminalName);
    if (termKey == nullptr) {
        return std::nullopt;
    }
    return KeyDecoder(terminalName, termKey);
}

KeyDecoder::KeyDecoder(std::string terminalName, TermKey* termKey)
    : terminalName_(std::move(terminalName)), termKey_(termKey) {}
KeyDecoder::KeyDecoder(KeyDecoder&&) noexcept = default;
KeyDecoder& KeyDecoder::operator=(KeyDecoder&&) noexcept = default;
KeyDecoder::~KeyDecoder() = default;

std::vector<DecodedKey> KeyDecoder::Push(std::string_view bytes) {
    return Take(framer_.Push(bytes));
}

std::vector<DecodedKey> KeyDecoder::Take(const std::vector<FramedInput>& pieces) {
    std::vector<DecodedKey> keys;
    for (const FramedInput& piece : pieces) {
        if (piece.kind == FramedInput::Kind::Decode) {
            Feed(piece.bytes, keys);
        } else {
            // What libtermkey holds came first.
            Drain(keys);
            keys.push_back(DecodedKey{piece.bytes, std::nullopt});
        }
    }
    return keys;
}

void KeyDecoder::Feed(std::string_view bytes, std::vector<DecodedKey>& keys) {
    while (true) {
        const size_t taken = termkey_push_bytes(termKey_.get(), bytes.data(), bytes.size());
        held_.append(bytes.data(), taken);
        bytes.remove_prefix(taken);
        bool progress = false;
        while (std::optional<DecodedKey> key = Next(Wait::ForMore)) {
            keys.push_back(std::move(*key));
            progress = true;
        }
        if (bytes.empty()) {
            break;
        }
        // The library's buffer is full of one unfinished sequence: take it as it stands.
        if (!progress) {
            std::optional<DecodedKey> key = Next(Wait::No);
            if (!key) {
                break;
            }
            keys.push_back(std::move(*key));
        }
    }
}

std::optional<std::chrono::milliseconds> KeyDecoder::NextTimeout() const {
    if (held_.empty() && !framer_.Holding()) {
        return std::nullopt;
    }
    return kEscapeTimeout;
}

std::vector<DecodedKey> KeyDecoder::Flush() {
    std::vector<DecodedKey> keys = Take(framer_.Flush());
    Drain(keys);
    return keys;
}

void KeyDecoder::Drain(std::vector<DecodedKey>& keys) {
    while (!held_.empty()) {
        std::optional<DecodedKey> key = Next(Wait::No);
        if (!key) {
            break;
        }
        keys.push_back(std::move(*key));
    }
    // A control string or sequence that never ended would hold all later input: give its
    // bytes back as they are and start afresh.
    if (!held_.empty() || deferred_ != 0) {
        if (TermKey* fresh = NewTermKey(terminalName_)) {
            if (!held_.empty()) {
                keys.push_back(DecodedKey{std::exchange(held_, {}), std::nullopt});
            }
            termKey_.reset(fresh);
            deferred_ = 0;
        }
    }
}

std::optional<DecodedKey> KeyDecoder::Next(Wait wait) {
    const GetKey getKey = wait == Wait::ForMore ? termkey_getkey : termkey_getkey_force;
    // A key made only of bytes already reported (the tail libtermkey drops late) is none;
    // the next one is taken instead, a bounded number of times.
    constexpr int kAttempts = 8;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        TermKeyKey key;
        const std::optional<size_t> removed = TakeKey(termKey_.get(), getKey, deferred_, key);
        if (!removed) {
            return std::nullopt;
        }
        size_t length = std::min(*removed, held_.size());
        const std::optional<TermKeyType> type = KeyTypeOf(key);
        if (type && KeepsSequenceTail(*type)) {
            const size_t whole = SequenceLength(held_, *type);
            if (whole > length) {
                deferred_ = whole - length;
                length = whole;
            }
        }
        if (length == 0) {
            continue;
        }
        DecodedKey decoded{held_.substr(0, length), PcKeystrokeFor(key)};
        held_.erase(0, length);
        return decoded;
    }
    return std::nullopt;
}

}  // namespace kestrelon
