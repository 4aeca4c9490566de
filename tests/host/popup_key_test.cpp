// KESTRELON_HOTKEY: the values taken and refused, and the terminal's bytes for each key, through
// the real key decoder, given to the resident program as Ctrl+Ins.
#include "host/popup_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrelon {
namespace {

// Checks the hotkey setting in two stages. ReadPopupKey turns the text of the variable into a
// PopupKey or a refusal, and KeystrokeForProgram then compares that key with what a real
// KeyDecoder makes of terminal bytes, giving Ctrl+Ins for a match and the key's own keystroke
// otherwise. Given runs both stages for bytes that arrive together; the last test works the
// decoder by hand because it needs a pause between two keys.
struct Accepted {
    std::string value;
    std::string name;
};

TEST(PopupKey, TakesTheOfferedKeysInTheirWrittenForm) {
    // Names and modifier prefixes are taken in either case and rewritten to one form, but the
    // letter after M- keeps its case: M-k and M-K are different keys, the second with Shift.
    const Accepted rows[] = {
        {"F12", "F12"}, {"f11", "F11"},   {"C-Space", "C-Space"}, {"c-SPACE", "C-Space"},
        {"C-]", "C-]"}, {"C-\\", "C-\\"}, {"C-^", "C-^"},         {"M-k", "M-k"},
        {"m-7", "M-7"}, {"M-K", "M-K"},   {"C-Ins", "C-Ins"},     {"c-ins", "C-Ins"},
    };
    for (const Accepted& row : rows) {
        const Result<PopupKey, SettingsError> read = ReadPopupKey(row.value);
        ASSERT_TRUE(read.ok()) << row.value << ": " << read.error().message;
        EXPECT_EQ(read.value().name, row.name);
    }
}

TEST(PopupKey, UnsetOrEmptyIsCtrlIns) {
    // The two values are an optional without a string and one that holds an empty string.
    for (const std::optional<std::string>& value : {std::optional<std::string>{}, {""}}) {
        const Result<PopupKey, SettingsError> read = ReadPopupKey(value);
        ASSERT_TRUE(read.ok());
        // Compares the whole PopupKey, so both the name and the keystroke must be the defaults.
        EXPECT_EQ(read.value(), (PopupKey{"C-Ins", kCtrlIns}));
    }
}

struct Refused {
    std::string value;
    std::string reason;  // what the message says after the value
};

// Every refusal ends with this list, whatever its reason.
constexpr std::string_view kTakes =
    "it takes F11, F12, C-Space, C-], C-\\, C-^, M- and a letter or digit, or C-Ins";

TEST(PopupKey, RefusesTheChildsKeysAndUnknownValuesNamingTheVariable) {
    // The reasons open with the quote that closes the value in the message, so a value with no
    // special reason, such as F13, has just "'; " before the list.
    const std::string needed = "', a key the programs in the shell need; ";
    const std::string sequence = "', which begins the terminal's own key sequences; ";
    // C-m, C-i and C-[ send the same bytes as Enter, Tab and Esc, so they are refused with those
    // keys. Esc O and Esc P begin the SS3 and DCS sequences, so M-O and M-P could not be told from
    // the start of one. "F12 " shows that blanks are not trimmed.
    const Refused rows[] = {
        {"C-c", needed},     {"C-d", needed},   {"c-Z", needed},   {"C-m", needed},
        {"C-i", needed},     {"C-[", needed},   {"Enter", needed}, {"tab", needed},
        {"Esc", needed},     {"k", needed},     {"7", needed},     {"Space", needed},
        {"M-O", sequence},   {"M-P", sequence}, {"F13", "'; "},    {"Ctrl+]", "'; "},
        {"M-", "'; "},       {"M-ab", "'; "},   {"M-[", "'; "},    {"F12 ", "'; "},
        {"C-Insert", "'; "}, {"S-F12", "'; "},
    };
    for (const Refused& row : rows) {
        const Result<PopupKey, SettingsError> read = ReadPopupKey(row.value);
        ASSERT_FALSE(read.ok()) << row.value;
        EXPECT_EQ(read.error().message,
                  "KESTRELON_HOTKEY is '" + row.value + row.reason + std::string(kTakes));
    }
}

PopupKey Key(const std::string& value) {
    const Result<PopupKey, SettingsError> read = ReadPopupKey(value);
    EXPECT_TRUE(read.ok()) << value;
    // The function returns a value and so cannot use ASSERT_*; a refused value is recorded as a
    // failure and an empty PopupKey stands in, so value() is not called on an error.
    return read.ok() ? read.value() : PopupKey{};
}

// What the resident program is given for the bytes, typed at once, then the escape timeout.
std::vector<std::optional<PcKeystroke>> Given(const char* term, const std::string& value,
                                              const std::string& bytes) {
    std::optional<KeyDecoder> decoder = KeyDecoder::Create(term);
    EXPECT_TRUE(decoder);
    std::vector<DecodedKey> keys = decoder->Push(bytes);
    // Flush stands for the escape timeout and releases what the decoder was still holding, such as
    // a lone Esc. Its keys go after those from Push to keep the order of typing.
    for (DecodedKey& key : decoder->Flush()) {
        keys.push_back(std::move(key));
    }
    std::vector<std::optional<PcKeystroke>> given;
    const PopupKey popupKey = Key(value);
    for (const DecodedKey& key : keys) {
        // An entry is an optional because a decoded key may have no PC keystroke.
        given.push_back(KeystrokeForProgram(popupKey, key));
    }
    return given;
}

struct Sent {
    const char* term;
    std::string value;
    std::string bytes;  // what the terminal sends for the key
};

TEST(PopupKey, WhatEachTerminalSendsForTheKeyIsCtrlIns) {
    const std::string esc = "\x1b";
    // Ctrl+Space arrives as a NUL byte, so its string is built with a length; the literal "\0"
    // would convert to an empty string.
    const Sent rows[] = {
        {"xterm-256color", "F12", esc + "[24~"},
        {"xterm-256color", "F11", esc + "[23~"},
        {"tmux-256color", "F12", esc + "[24~"},
        {"screen", "F12", esc + "[24~"},
        {"linux", "F12", esc + "[24~"},
        {"xterm-256color", "C-Space", std::string(1, '\0')},
        {"linux", "C-]", "\x1d"},
        {"xterm-256color", "C-\\", "\x1c"},
        {"screen", "C-^", "\x1e"},
        {"xterm-256color", "M-k", esc + "k"},
        {"linux", "M-K", esc + "K"},
        {"xterm-256color", "M-0", esc + "0"},
        {"xterm-256color", "C-Ins", esc + "[2;5~"},
    };
    for (const Sent& row : rows) {
        // The expected list has exactly one entry, so a sequence that broke up into several keys
        // would fail even if one of them were Ctrl+Ins.
        EXPECT_EQ(Given(row.term, row.value, row.bytes),
                  (std::vector<std::optional<PcKeystroke>>{kCtrlIns}))
            << row.term << " " << row.value;
    }
}

TEST(PopupKey, EveryAltLetterAndDigitTakenArrivesAsItsKey) {
    // Capital O and P are left out because ReadPopupKey refuses M-O and M-P.
    const std::string characters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNQRSTUVWXYZ0123456789";
    for (const char character : characters) {
        const std::string value = std::string("M-") + character;
        // The trailing "a" must come out as a plain A, which shows that the Alt key took just its
        // two bytes and left no modifier behind.
        EXPECT_EQ(Given("xterm-256color", value, std::string("\x1b") + character + "a"),
                  (std::vector<std::optional<PcKeystroke>>{kCtrlIns, PcKeystroke{KeyScan::A, {}}}))
            << value;
    }
}

TEST(PopupKey, OtherKeysKeepTheirOwnAndCtrlInsStillPopsUp) {
    const std::string esc = "\x1b";
    const PcKeystroke f11{KeyScan::F11, {}};
    const PcKeystroke shiftF12{KeyScan::F12, KeyModifiers{.shift = true}};
    // In these sequences the number after the semicolon carries the modifiers: 2 is Shift and 5 is
    // Ctrl. Shift+F12 therefore differs from the chosen F12 and passes unchanged, while "[2;5~" is
    // Ctrl+Ins itself and needs no match with the setting.
    EXPECT_EQ(Given("xterm-256color", "F12", esc + "[23~" + esc + "[24;2~" + esc + "[2;5~"),
              (std::vector<std::optional<PcKeystroke>>{f11, shiftF12, kCtrlIns}));
    // Ctrl+Space is not a plain Space, nor Ctrl+] a plain ].
    EXPECT_EQ(Given("xterm-256color", "C-Space", " "),
              (std::vector<std::optional<PcKeystroke>>{PcKeystroke{KeyScan::Space, {}}}));
    EXPECT_EQ(Given("xterm-256color", "C-]", "]"),
              (std::vector<std::optional<PcKeystroke>>{PcKeystroke{KeyScan::RightBracket, {}}}));
    // Alt+k is not Alt+Shift+K, nor Ctrl+K.
    EXPECT_EQ(Given("xterm-256color", "M-k", esc + "K\x0b"),
              (std::vector<std::optional<PcKeystroke>>{
                  PcKeystroke{KeyScan::K, KeyModifiers{.shift = true, .alt = true}},
                  PcKeystroke{KeyScan::K, KeyModifiers{.ctrl = true}}}));
}

// Esc and then k, apart by more than the escape timeout, are Esc and k: the child's.
TEST(PopupKey, EscThenTheLetterLaterIsNotTheAltKey) {
    std::optional<KeyDecoder> decoder = KeyDecoder::Create("xterm-256color");
    ASSERT_TRUE(decoder);
    const PopupKey popupKey = Key("M-k");
    // An Esc by itself may still begin a sequence, so Push holds it back and returns nothing.
    EXPECT_TRUE(decoder->Push("\x1b").empty());
    // Flushing before "k" is pushed is what separates the two keys; pushed together, the same
    // bytes would be Alt+k and match the hotkey.
    std::vector<DecodedKey> keys = decoder->Flush();
    for (DecodedKey& key : decoder->Push("k")) {
        keys.push_back(std::move(key));
    }
    // Must hold before keys[0] and keys[1] are read below.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(KeystrokeForProgram(popupKey, keys[0]), (PcKeystroke{KeyScan::Esc, {}}));
    EXPECT_EQ(KeystrokeForProgram(popupKey, keys[1]), (PcKeystroke{KeyScan::K, {}}));
}

}  // namespace
}  // namespace kestrelon
