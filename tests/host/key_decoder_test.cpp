// The key decoder over real libtermkey and the terminfo entries of the terminals in use:
// terminal byte sequences to PC scan codes, each key with exactly the bytes it took.
#include "host/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace kestrelon {
namespace {

using Codes = std::vector<uint8_t>;

struct Key {
    std::string bytes;
    Codes scanCodes;  // empty: the key has no PC keystroke

    bool operator==(const Key&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Key& key) {
    out << "{bytes:";
    for (unsigned char byte : key.bytes) {
        out << ' ' << std::hex << static_cast<int>(byte);
    }
    out << " codes:";
    for (uint8_t code : key.scanCodes) {
        out << ' ' << std::hex << static_cast<int>(code);
    }
    return out << '}';
}

struct Row {
    const char* term;
    std::string input;
    std::vector<Key> keys;
};

void Collect(std::vector<Key>& out, const std::vector<DecodedKey>& keys) {
    for (const DecodedKey& key : keys) {
        out.push_back({key.bytes, key.keystroke ? key.keystroke->ScanCodes() : Codes{}});
    }
}

// Decodes input given in two pushes split at `split`, then lets the escape timeout pass.
std::vector<Key> Decode(const char* term, const std::string& input, size_t split) {
    std::optional<KeyDecoder> decoder = KeyDecoder::Create(term);
    EXPECT_TRUE(decoder.has_value());
    std::vector<Key> keys;
    Collect(keys, decoder->Push(input.substr(0, split)));
    Collect(keys, decoder->Push(input.substr(split)));
    Collect(keys, decoder->Flush());
    return keys;
}

const std::string kEsc = "\x1b";

// Make and break of a key alone, and with modifiers around it.
Codes Tap(uint8_t make) {
    return {make, static_cast<uint8_t>(make | 0x80)};
}
Codes Ctrl(uint8_t make) {
    return {0x1D, make, static_cast<uint8_t>(make | 0x80), 0x9D};
}
Codes Shift(uint8_t make) {
    return {0x2A, make, static_cast<uint8_t>(make | 0x80), 0xAA};
}
Codes Alt(uint8_t make) {
    return {0x38, make, static_cast<uint8_t>(make | 0x80), 0xB8};
}

const std::vector<Row> kRows = {
    // Function keys: SS3 and CSI forms, the linux console's own, modified ones.
    {"xterm", kEsc + "OP", {{kEsc + "OP", Tap(0x3B)}}},
    {"xterm", kEsc + "[11~", {{kEsc + "[11~", Tap(0x3B)}}},
    {"xterm", kEsc + "OS" + kEsc + "[15~", {{kEsc + "OS", Tap(0x3E)}, {kEsc + "[15~", Tap(0x3F)}}},
    {"xterm", kEsc + "[21~", {{kEsc + "[21~", Tap(0x44)}}},
    {"xterm",
     kEsc + "[23~" + kEsc + "[24~",
     {{kEsc + "[23~", Tap(0x57)}, {kEsc + "[24~", Tap(0x58)}}},
    {"xterm", kEsc + "[21;3~", {{kEsc + "[21;3~", Alt(0x44)}}},
    {"xterm-256color", kEsc + "[15;2~", {{kEsc + "[15;2~", Shift(0x3F)}}},
    {"tmux-256color", kEsc + "[21;3~", {{kEsc + "[21;3~", Alt(0x44)}}},
    {"screen-256color", kEsc + "OP", {{kEsc + "OP", Tap(0x3B)}}},
    {"screen", kEsc + "[21~", {{kEsc + "[21~", Tap(0x44)}}},
    {"linux", kEsc + "[[A", {{kEsc + "[[A", Tap(0x3B)}}},
    {"linux",
     kEsc + "[[E" + kEsc + "[21~",
     {{kEsc + "[[E", Tap(0x3F)}, {kEsc + "[21~", Tap(0x44)}}},
    // Esc as the Alt prefix of a whole sequence.
    {"xterm", kEsc + kEsc + "[21~", {{kEsc + kEsc + "[21~", Alt(0x44)}}},
    {"xterm", kEsc + "x", {{kEsc + "x", Alt(0x2D)}}},
    // Tab, Shift+Tab, Ctrl+Ins.
    {"xterm", "\t" + kEsc + "[Z", {{"\t", Tap(0x0F)}, {kEsc + "[Z", Shift(0x0F)}}},
    {"xterm", kEsc + "[2;5~", {{kEsc + "[2;5~", {0x1D, 0x52, 0xD2, 0x9D}}}},
    {"tmux-256color", kEsc + "[2;5~", {{kEsc + "[2;5~", Ctrl(0x52)}}},
    // Cursor keys in normal and application mode.
    {"xterm",
     kEsc + "[A" + kEsc + "[B" + kEsc + "[D" + kEsc + "[C",
     {{kEsc + "[A", Tap(0x48)},
      {kEsc + "[B", Tap(0x50)},
      {kEsc + "[D", Tap(0x4B)},
      {kEsc + "[C", Tap(0x4D)}}},
    {"screen-256color",
     kEsc + "OA" + kEsc + "OD",
     {{kEsc + "OA", Tap(0x48)}, {kEsc + "OD", Tap(0x4B)}}},
    {"linux", kEsc + "[B", {{kEsc + "[B", Tap(0x50)}}},
    // Home and End in their three forms; the editing keys.
    {"xterm",
     kEsc + "[H" + kEsc + "OH" + kEsc + "[1~",
     {{kEsc + "[H", Tap(0x47)}, {kEsc + "OH", Tap(0x47)}, {kEsc + "[1~", Tap(0x47)}}},
    {"xterm",
     kEsc + "[F" + kEsc + "OF" + kEsc + "[4~",
     {{kEsc + "[F", Tap(0x4F)}, {kEsc + "OF", Tap(0x4F)}, {kEsc + "[4~", Tap(0x4F)}}},
    {"tmux-256color",
     kEsc + "[1~" + kEsc + "[4~",
     {{kEsc + "[1~", Tap(0x47)}, {kEsc + "[4~", Tap(0x4F)}}},
    {"linux", kEsc + "[1~" + kEsc + "[4~", {{kEsc + "[1~", Tap(0x47)}, {kEsc + "[4~", Tap(0x4F)}}},
    {"screen", kEsc + "[5~" + kEsc + "[6~", {{kEsc + "[5~", Tap(0x49)}, {kEsc + "[6~", Tap(0x51)}}},
    {"xterm", kEsc + "[2~" + kEsc + "[3~", {{kEsc + "[2~", Tap(0x52)}, {kEsc + "[3~", Tap(0x53)}}},
    // Enter, Backspace from DEL and from BS (which is also Ctrl+H), Ctrl+letters.
    {"xterm", "\r", {{"\r", Tap(0x1C)}}},
    {"xterm", "\x7f\x08", {{"\x7f", Tap(0x0E)}, {"\x08", Tap(0x0E)}}},
    {"linux", "\x7f", {{"\x7f", Tap(0x0E)}}},
    {"xterm", "\x0b\x0a\x0c", {{"\x0b", Ctrl(0x25)}, {"\x0a", Ctrl(0x24)}, {"\x0c", Ctrl(0x26)}}},
    {"xterm", "\x03\x1a\x13", {{"\x03", Ctrl(0x2E)}, {"\x1a", Ctrl(0x2C)}, {"\x13", Ctrl(0x1F)}}},
    // Characters through the US layout.
    {"xterm", "aZ", {{"a", Tap(0x1E)}, {"Z", Shift(0x2C)}}},
    {"xterm", "+-=", {{"+", Shift(0x0D)}, {"-", Tap(0x0C)}, {"=", Tap(0x0D)}}},
    {"xterm", "09 ", {{"0", Tap(0x0B)}, {"9", Tap(0x0A)}, {" ", Tap(0x39)}}},
    {"xterm", "?:\\", {{"?", Shift(0x35)}, {":", Shift(0x27)}, {"\\", Tap(0x2B)}}},
    // Esc alone, once the timeout has passed.
    {"xterm", kEsc, {{kEsc, Tap(0x01)}}},
    {"linux", "q" + kEsc, {{"q", Tap(0x10)}, {kEsc, Tap(0x01)}}},
    // Text a PC keyboard cannot type passes its bytes without a keystroke.
    {"xterm",
     "\xc3\xa9\xe2\x82\xac"
     "a",
     {{"\xc3\xa9", {}}, {"\xe2\x82\xac", {}}, {"a", Tap(0x1E)}}},
    // Terminal reports and mouse events: no keystroke, exact bytes (libtermkey keeps the
    // tail of sequences it does not know until its next call).
    {"xterm", kEsc + "[Ix", {{kEsc + "[I", {}}, {"x", Tap(0x2D)}}},
    {"xterm",
     kEsc + "[?1;2c" + kEsc + "[O" + "y",
     {{kEsc + "[?1;2c", {}}, {kEsc + "[O", {}}, {"y", Tap(0x15)}}},
    {"xterm",
     kEsc + "[<0;10;5M" + kEsc + "[M !!" + "b",
     {{kEsc + "[<0;10;5M", {}}, {kEsc + "[M !!", {}}, {"b", Tap(0x30)}}},
    {"xterm",
     kEsc + "]11;rgb:0000/0000/0000" + kEsc + "\\" + "c",
     {{kEsc + "]11;rgb:0000/0000/0000" + kEsc + "\\", {}}, {"c", Tap(0x2E)}}},
};

class KeyDecoderTable : public ::testing::TestWithParam<Row> {};

TEST_P(KeyDecoderTable, DecodesInOnePush) {
    const Row& row = GetParam();
    EXPECT_EQ(Decode(row.term, row.input, row.input.size()), row.keys) << row.term;
}

// However the bytes are cut, the same keys come out with the same bytes.
TEST_P(KeyDecoderTable, DecodesTheSameWhenSplitAnywhere) {
    const Row& row = GetParam();
    for (size_t split = 0; split < row.input.size(); ++split) {
        EXPECT_EQ(Decode(row.term, row.input, split), row.keys) << row.term << " split " << split;
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeyDecoderTable, ::testing::ValuesIn(kRows));

TEST(KeyDecoder, EscWaitsForTheTimeoutAndAKeyAfterItIsPlain) {
    std::optional<KeyDecoder> decoder = KeyDecoder::Create("xterm");
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->NextTimeout(), std::nullopt);

    EXPECT_TRUE(decoder->Push(kEsc).empty());
    EXPECT_EQ(decoder->NextTimeout(), std::chrono::milliseconds{50});
    const std::vector<DecodedKey> escape = decoder->Flush();
    ASSERT_EQ(escape.size(), 1u);
    EXPECT_EQ(escape[0].keystroke, (PcKeystroke{KeyScan::Esc, {}}));
    EXPECT_EQ(decoder->NextTimeout(), std::nullopt);

    const std::vector<DecodedKey> plain = decoder->Push("x");
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].keystroke, (PcKeystroke{KeyScan::X, {}}));
}

TEST(KeyDecoder, UnknownTerminalStillDecodesTheCommonSequences) {
    std::vector<Key> keys = Decode("no-such-terminal", kEsc + "OP" + kEsc + "[A", 0);
    EXPECT_EQ(keys, (std::vector<Key>{{kEsc + "OP", Tap(0x3B)}, {kEsc + "[A", Tap(0x48)}}));
}

// Sequences libtermkey 0.22 crashes on or misreads (an intermediate byte, a private marker as
// in a terminal's own replies, long or huge parameters, the 8-bit introducer with a stray
// byte): their bytes come back as keys without a keystroke, in one push or split anywhere,
// and the key after them decodes.
TEST(KeyDecoder, SequencesLibtermkeyMishandlesAreUnknownKeys) {
    std::string manyParameters = kEsc + "[1";
    for (int i = 2; i <= 40; ++i) {
        manyParameters += ";" + std::to_string(i);
    }
    const std::vector<std::string> sequences = {
        kEsc + "[+C",
        kEsc + "[ A",
        kEsc + "[2 Q",
        kEsc + "[1;2+C",
        kEsc + "[/C",
        kEsc + "[?C",
        kEsc + "[>C",
        kEsc + "[?1;0;256S",
        "\x9b?9\xa9"
        "B",
        kEsc + "[" + std::string(300, '9') + "u",
        kEsc + "[1114112u",
        kEsc + "[99999999999999999999;5A",
        manyParameters + "u",
        manyParameters + "~",
        kEsc + "[<0;10;5M",
        kEsc + "P1$r0m" + kEsc + "\\",
        kEsc + "P" + std::string(5000, 'a') + kEsc + "\\",  // reported in pieces as it comes
    };
    for (const char* term : {"xterm", "linux"}) {
        for (const std::string& sequence : sequences) {
            const std::string input = sequence + "x";
            for (size_t split = 0; split <= input.size(); ++split) {
                const std::vector<Key> keys = Decode(term, input, split);
                ASSERT_FALSE(keys.empty());
                EXPECT_EQ(keys.back(), (Key{"x", Tap(0x2D)})) << term << " split " << split;
                std::string bytes;
                for (size_t i = 0; i + 1 < keys.size(); ++i) {
                    EXPECT_TRUE(keys[i].scanCodes.empty()) << term << " split " << split;
                    bytes += keys[i].bytes;
                }
                EXPECT_EQ(bytes, sequence) << term << " split " << split;
            }
        }
    }
}

// The five bytes that made libtermkey return a key type outside its enum, alone in a fresh
// decoder.
TEST(KeyDecoder, KeyTypeOutsideTheEnumIsNoKeystroke) {
    std::optional<KeyDecoder> decoder = KeyDecoder::Create("xterm");
    ASSERT_TRUE(decoder);
    std::vector<Key> keys;
    Collect(keys, decoder->Push("\x9b\x3f\x39\xa9\x42"));
    Collect(keys, decoder->Flush());
    EXPECT_EQ(keys, (std::vector<Key>{{"\x9b\x3f\x39\xa9\x42", {}}}));
}

// A paste longer than libtermkey's buffer loses nothing.
TEST(KeyDecoder, LongInputKeepsEveryByte) {
    std::optional<KeyDecoder> decoder = KeyDecoder::Create("xterm");
    ASSERT_TRUE(decoder);
    std::string input;
    for (int i = 0; i < 500; ++i) {
        input += "ab" + kEsc + "[A";
    }
    std::string seen;
    size_t keys = 0;
    for (const DecodedKey& key : decoder->Push(input)) {
        seen += key.bytes;
        ++keys;
    }
    EXPECT_EQ(seen, input);
    EXPECT_EQ(keys, 1500u);
}

// Random bytes (escape-heavy, so sequences of every kind start and break off) in random
// pieces: every byte is reported once, in order, whatever libtermkey makes of them.
TEST(KeyDecoder, ReportsEveryInputByteOnceInOrder) {
    std::mt19937 random(2024);
    const std::string alphabet =
        kEsc + kEsc + "[[[O;;0123456789~ABCDHFPMZ<?\\]\x07\x7f\r\xc3\xa9\x9b\x90";
    for (const char* term : {"xterm", "linux", "tmux-256color"}) {
        std::optional<KeyDecoder> decoder = KeyDecoder::Create(term);
        ASSERT_TRUE(decoder);
        std::string input;
        std::string seen;
        for (int piece = 0; piece < 2000; ++piece) {
            std::string bytes;
            const size_t length = random() % 12;
            for (size_t i = 0; i < length; ++i) {
                bytes += alphabet[random() % alphabet.size()];
            }
            input += bytes;
            for (const DecodedKey& key : decoder->Push(bytes)) {
                seen += key.bytes;
            }
            if (random() % 4 == 0) {
                for (const DecodedKey& key : decoder->Flush()) {
                    seen += key.bytes;
                }
            }
        }
        for (const DecodedKey& key : decoder->Flush()) {
            seen += key.bytes;
        }
        const auto [at, _] = std::mismatch(seen.begin(), seen.end(), input.begin(), input.end());
        const size_t offset = static_cast<size_t>(at - seen.begin());
        EXPECT_EQ(seen.size(), input.size()) << term;
        EXPECT_EQ(offset, input.size())
            << term << ": differs from "
            << ::testing::PrintToString(input.substr(offset > 8 ? offset - 8 : 0, 24));
    }
}

}  // namespace
}  // namespace kestrelon
