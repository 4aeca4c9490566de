// libtermkey keys to PC/XT scan codes. Characters go through the US layout, with Shift for
// the characters on the upper half of a key; terminal keys map to their PC keys by name.
#include "host/termkey_keys.h"

#include <array>
#include <cstring>
#include <type_traits>

namespace kestrelon {

namespace {

enum class Shifted : uint8_t { No, Yes };

struct CharacterKey {
    char character;
    KeyScan key;
    Shifted shifted;
};

// The US layout: every printable ASCII character and the key that types it.
constexpr CharacterKey kCharacterKeys[] = {
    {' ', KeyScan::Space, Shifted::No},       {'!', KeyScan::Digit1, Shifted::Yes},
    {'"', KeyScan::Apostrophe, Shifted::Yes}, {'#', KeyScan::Digit3, Shifted::Yes},
    {'$', KeyScan::Digit4, Shifted::Yes},     {'%', KeyScan::Digit5, Shifted::Yes},
    {'&', KeyScan::Digit7, Shifted::Yes},     {'\'', KeyScan::Apostrophe, Shifted::No},
    {'(', KeyScan::Digit9, Shifted::Yes},     {')', KeyScan::Digit0, Shifted::Yes},
    {'*', KeyScan::Digit8, Shifted::Yes},     {'+', KeyScan::Equals, Shifted::Yes},
    {',', KeyScan::Comma, Shifted::No},       {'-', KeyScan::Minus, Shifted::No},
    {'.', KeyScan::Period, Shifted::No},      {'/', KeyScan::Slash, Shifted::No},
    {'0', KeyScan::Digit0, Shifted::No},      {'1', KeyScan::Digit1, Shifted::No},
    {'2', KeyScan::Digit2, Shifted::No},      {'3', KeyScan::Digit3, Shifted::No},
    {'4', KeyScan::Digit4, Shifted::No},      {'5', KeyScan::Digit5, Shifted::No},
    {'6', KeyScan::Digit6, Shifted::No},      {'7', KeyScan::Digit7, Shifted::No},
    {'8', KeyScan::Digit8, Shifted::No},      {'9', KeyScan::Digit9, Shifted::No},
    {':', KeyScan::Semicolon, Shifted::Yes},  {';', KeyScan::Semicolon, Shifted::No},
    {'<', KeyScan::Comma, Shifted::Yes},      {'=', KeyScan::Equals, Shifted::No},
    {'>', KeyScan::Period, Shifted::Yes},     {'?', KeyScan::Slash, Shifted::Yes},
    {'@', KeyScan::Digit2, Shifted::Yes},     {'[', KeyScan::LeftBracket, Shifted::No},
    {'\\', KeyScan::Backslash, Shifted::No},  {']', KeyScan::RightBracket, Shifted::No},
    {'^', KeyScan::Digit6, Shifted::Yes},     {'_', KeyScan::Minus, Shifted::Yes},
    {'`', KeyScan::Grave, Shifted::No},       {'a', KeyScan::A, Shifted::No},
    {'b', KeyScan::B, Shifted::No},           {'c', KeyScan::C, Shifted::No},
    {'d', KeyScan::D, Shifted::No},           {'e', KeyScan::E, Shifted::No},
    {'f', KeyScan::F, Shifted::No},           {'g', KeyScan::G, Shifted::No},
    {'h', KeyScan::H, Shifted::No},           {'i', KeyScan::I, Shifted::No},
    {'j', KeyScan::J, Shifted::No},           {'k', KeyScan::K, Shifted::No},
    {'l', KeyScan::L, Shifted::No},           {'m', KeyScan::M, Shifted::No},
    {'n', KeyScan::N, Shifted::No},           {'o', KeyScan::O, Shifted::No},
    {'p', KeyScan::P, Shifted::No},           {'q', KeyScan::Q, Shifted::No},
    {'r', KeyScan::R, Shifted::No},           {'s', KeyScan::S, Shifted::No},
    {'t', KeyScan::T, Shifted::No},           {'u', KeyScan::U, Shifted::No},
    {'v', KeyScan::V, Shifted::No},           {'w', KeyScan::W, Shifted::No},
    {'x', KeyScan::X, Shifted::No},           {'y', KeyScan::Y, Shifted::No},
    {'z', KeyScan::Z, Shifted::No},           {'{', KeyScan::LeftBracket, Shifted::Yes},
    {'|', KeyScan::Backslash, Shifted::Yes},  {'}', KeyScan::RightBracket, Shifted::Yes},
    {'~', KeyScan::Grave, Shifted::Yes},
};

struct SymbolKey {
    TermKeySym symbol;
    KeyScan key;
};

// Named terminal keys. The VT220 names of the editing keys (Find, Select) are what
// terminals send for Home and End as ESC [ 1 ~ and ESC [ 4 ~.
constexpr SymbolKey kSymbolKeys[] = {
    {TERMKEY_SYM_BACKSPACE, KeyScan::Backspace},
    {TERMKEY_SYM_DEL, KeyScan::Backspace},  // 7Fh where terminfo does not name it
    {TERMKEY_SYM_TAB, KeyScan::Tab},
    {TERMKEY_SYM_ENTER, KeyScan::Enter},
    {TERMKEY_SYM_ESCAPE, KeyScan::Esc},
    {TERMKEY_SYM_SPACE, KeyScan::Space},
    {TERMKEY_SYM_UP, KeyScan::Up},
    {TERMKEY_SYM_DOWN, KeyScan::Down},
    {TERMKEY_SYM_LEFT, KeyScan::Left},
    {TERMKEY_SYM_RIGHT, KeyScan::Right},
    {TERMKEY_SYM_BEGIN, KeyScan::Centre},
    {TERMKEY_SYM_FIND, KeyScan::Home},
    {TERMKEY_SYM_SELECT, KeyScan::End},
    {TERMKEY_SYM_HOME, KeyScan::Home},
    {TERMKEY_SYM_END, KeyScan::End},
    {TERMKEY_SYM_PAGEUP, KeyScan::PgUp},
    {TERMKEY_SYM_PAGEDOWN, KeyScan::PgDn},
    {TERMKEY_SYM_INSERT, KeyScan::Ins},
    {TERMKEY_SYM_DELETE, KeyScan::Del},
    {TERMKEY_SYM_KPENTER, KeyScan::Enter},
    {TERMKEY_SYM_KPPLUS, KeyScan::KeypadPlus},
    {TERMKEY_SYM_KPMINUS, KeyScan::KeypadMinus},
    {TERMKEY_SYM_KPMULT, KeyScan::KeypadStar},
    {TERMKEY_SYM_KPDIV, KeyScan::Slash},
};

// F1 to F12 by number.
constexpr std::array<KeyScan, 12> kFunctionKeys = {
    KeyScan::F1, KeyScan::F2, KeyScan::F3, KeyScan::F4,  KeyScan::F5,  KeyScan::F6,
    KeyScan::F7, KeyScan::F8, KeyScan::F9, KeyScan::F10, KeyScan::F11, KeyScan::F12,
};

KeyModifiers ModifiersOf(const TermKeyKey& key) {
    return KeyModifiers{
        .ctrl = (key.modifiers & TERMKEY_KEYMOD_CTRL) != 0,
        .shift = (key.modifiers & TERMKEY_KEYMOD_SHIFT) != 0,
        .alt = (key.modifiers & TERMKEY_KEYMOD_ALT) != 0,
    };
}

std::optional<PcKeystroke> CharacterKeystroke(long codePoint, KeyModifiers modifiers) {
    // 08h is what many terminals send for Backspace; on the PC both give ASCII 08h.
    if (codePoint == 'h' && modifiers.ctrl) {
        modifiers.ctrl = false;
        return PcKeystroke{KeyScan::Backspace, modifiers};
    }
    char lower = static_cast<char>(codePoint);
    if (codePoint >= 'A' && codePoint <= 'Z') {
        lower = static_cast<char>(codePoint - 'A' + 'a');
        modifiers.shift = true;
    }
    for (const CharacterKey& row : kCharacterKeys) {
        if (row.character == lower) {
            modifiers.shift = modifiers.shift || row.shifted == Shifted::Yes;
            return PcKeystroke{row.key, modifiers};
        }
    }
    return std::nullopt;
}

// An enum's value read as its bytes, so that a number outside the enum is never loaded as one.
template <typename Enum>
std::underlying_type_t<Enum> RawValue(const Enum& value) {
    std::underlying_type_t<Enum> raw;
    static_assert(sizeof raw == sizeof value);
    std::memcpy(&raw, &value, sizeof raw);
    return raw;
}

std::optional<TermKeySym> KeySymOf(const TermKeyKey& key) {
    const auto raw = RawValue(key.code.sym);
    if (raw < TERMKEY_SYM_UNKNOWN || raw >= TERMKEY_N_SYMS) {
        return std::nullopt;
    }
    return static_cast<TermKeySym>(raw);
}

}  // namespace

std::optional<TermKeyType> KeyTypeOf(const TermKeyKey& key) {
    const auto raw = RawValue(key.type);
    if (raw != TERMKEY_TYPE_UNKNOWN_CSI && (raw < TERMKEY_TYPE_UNICODE || raw > TERMKEY_TYPE_OSC)) {
        return std::nullopt;
    }
    return static_cast<TermKeyType>(raw);
}

std::optional<PcKeystroke> PcKeystrokeFor(const TermKeyKey& key) {
    const std::optional<TermKeyType> type = KeyTypeOf(key);
    if (!type) {
        return std::nullopt;
    }
    const KeyModifiers modifiers = ModifiersOf(key);
    switch (*type) {
        case TERMKEY_TYPE_UNICODE:
            if (key.code.codepoint < 0x20 || key.code.codepoint > 0x7E) {
                return std::nullopt;
            }
            return CharacterKeystroke(key.code.codepoint, modifiers);
        case TERMKEY_TYPE_KEYSYM: {
            const std::optional<TermKeySym> symbol = KeySymOf(key);
            for (const SymbolKey& row : kSymbolKeys) {
                if (symbol && row.symbol == *symbol) {
                    return PcKeystroke{row.key, modifiers};
                }
            }
            return std::nullopt;
        }
        case TERMKEY_TYPE_FUNCTION:
            if (key.code.number < 1 || key.code.number > static_cast<int>(kFunctionKeys.size())) {
                return std::nullopt;
            }
            return PcKeystroke{kFunctionKeys[key.code.number - 1], modifiers};
        default:
            return std::nullopt;
    }
}

}  // namespace kestrelon
