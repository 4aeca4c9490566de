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
    ScanCode key;
    Shifted shifted;
};

// The US layout: every printable ASCII character and the key that types it.
constexpr CharacterKey kCharacterKeys[] = {
    {' ', ScanCode::Space, Shifted::No},       {'!', ScanCode::Digit1, Shifted::Yes},
    {'"', ScanCode::Apostrophe, Shifted::Yes}, {'#', ScanCode::Digit3, Shifted::Yes},
    {'$', ScanCode::Digit4, Shifted::Yes},     {'%', ScanCode::Digit5, Shifted::Yes},
    {'&', ScanCode::Digit7, Shifted::Yes},     {'\'', ScanCode::Apostrophe, Shifted::No},
    {'(', ScanCode::Digit9, Shifted::Yes},     {')', ScanCode::Digit0, Shifted::Yes},
    {'*', ScanCode::Digit8, Shifted::Yes},     {'+', ScanCode::Equals, Shifted::Yes},
    {',', ScanCode::Comma, Shifted::No},       {'-', ScanCode::Minus, Shifted::No},
    {'.', ScanCode::Period, Shifted::No},      {'/', ScanCode::Slash, Shifted::No},
    {'0', ScanCode::Digit0, Shifted::No},      {'1', ScanCode::Digit1, Shifted::No},
    {'2', ScanCode::Digit2, Shifted::No},      {'3', ScanCode::Digit3, Shifted::No},
    {'4', ScanCode::Digit4, Shifted::No},      {'5', ScanCode::Digit5, Shifted::No},
    {'6', ScanCode::Digit6, Shifted::No},      {'7', ScanCode::Digit7, Shifted::No},
    {'8', ScanCode::Digit8, Shifted::No},      {'9', ScanCode::Digit9, Shifted::No},
    {':', ScanCode::Semicolon, Shifted::Yes},  {';', ScanCode::Semicolon, Shifted::No},
    {'<', ScanCode::Comma, Shifted::Yes},      {'=', ScanCode::Equals, Shifted::No},
    {'>', ScanCode::Period, Shifted::Yes},     {'?', ScanCode::Slash, Shifted::Yes},
    {'@', ScanCode::Digit2, Shifted::Yes},     {'[', ScanCode::LeftBracket, Shifted::No},
    {'\\', ScanCode::Backslash, Shifted::No},  {']', ScanCode::RightBracket, Shifted::No},
    {'^', ScanCode::Digit6, Shifted::Yes},     {'_', ScanCode::Minus, Shifted::Yes},
    {'`', ScanCode::Grave, Shifted::No},       {'a', ScanCode::A, Shifted::No},
    {'b', ScanCode::B, Shifted::No},           {'c', ScanCode::C, Shifted::No},
    {'d', ScanCode::D, Shifted::No},           {'e', ScanCode::E, Shifted::No},
    {'f', ScanCode::F, Shifted::No},           {'g', ScanCode::G, Shifted::No},
    {'h', ScanCode::H, Shifted::No},           {'i', ScanCode::I, Shifted::No},
    {'j', ScanCode::J, Shifted::No},           {'k', ScanCode::K, Shifted::No},
    {'l', ScanCode::L, Shifted::No},           {'m', ScanCode::M, Shifted::No},
    {'n', ScanCode::N, Shifted::No},           {'o', ScanCode::O, Shifted::No},
    {'p', ScanCode::P, Shifted::No},           {'q', ScanCode::Q, Shifted::No},
    {'r', ScanCode::R, Shifted::No},           {'s', ScanCode::S, Shifted::No},
    {'t', ScanCode::T, Shifted::No},           {'u', ScanCode::U, Shifted::No},
    {'v', ScanCode::V, Shifted::No},           {'w', ScanCode::W, Shifted::No},
    {'x', ScanCode::X, Shifted::No},           {'y', ScanCode::Y, Shifted::No},
    {'z', ScanCode::Z, Shifted::No},           {'{', ScanCode::LeftBracket, Shifted::Yes},
    {'|', ScanCode::Backslash, Shifted::Yes},  {'}', ScanCode::RightBracket, Shifted::Yes},
    {'~', ScanCode::Grave, Shifted::Yes},
};

struct SymbolKey {
    TermKeySym symbol;
    ScanCode key;
};

// Named terminal keys. The VT220 names of the editing keys (Find, Select) are what
// terminals send for Home and End as ESC [ 1 ~ and ESC [ 4 ~.
constexpr SymbolKey kSymbolKeys[] = {
    {TERMKEY_SYM_BACKSPACE, ScanCode::Backspace},
    {TERMKEY_SYM_DEL, ScanCode::Backspace},  // 7Fh where terminfo does not name it
    {TERMKEY_SYM_TAB, ScanCode::Tab},
    {TERMKEY_SYM_ENTER, ScanCode::Enter},
    {TERMKEY_SYM_ESCAPE, ScanCode::Escape},
    {TERMKEY_SYM_SPACE, ScanCode::Space},
    {TERMKEY_SYM_UP, ScanCode::Up},
    {TERMKEY_SYM_DOWN, ScanCode::Down},
    {TERMKEY_SYM_LEFT, ScanCode::Left},
    {TERMKEY_SYM_RIGHT, ScanCode::Right},
    {TERMKEY_SYM_BEGIN, ScanCode::Centre},
    {TERMKEY_SYM_FIND, ScanCode::Home},
    {TERMKEY_SYM_SELECT, ScanCode::End},
    {TERMKEY_SYM_HOME, ScanCode::Home},
    {TERMKEY_SYM_END, ScanCode::End},
    {TERMKEY_SYM_PAGEUP, ScanCode::PageUp},
    {TERMKEY_SYM_PAGEDOWN, ScanCode::PageDown},
    {TERMKEY_SYM_INSERT, ScanCode::Insert},
    {TERMKEY_SYM_DELETE, ScanCode::Delete},
    {TERMKEY_SYM_KPENTER, ScanCode::Enter},
    {TERMKEY_SYM_KPPLUS, ScanCode::KeypadPlus},
    {TERMKEY_SYM_KPMINUS, ScanCode::KeypadMinus},
    {TERMKEY_SYM_KPMULT, ScanCode::KeypadStar},
    {TERMKEY_SYM_KPDIV, ScanCode::Slash},
};

// F1 to F12 by number.
constexpr std::array<ScanCode, 12> kFunctionKeys = {
    ScanCode::F1, ScanCode::F2, ScanCode::F3, ScanCode::F4,  ScanCode::F5,  ScanCode::F6,
    ScanCode::F7, ScanCode::F8, ScanCode::F9, ScanCode::F10, ScanCode::F11, ScanCode::F12,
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
        return PcKeystroke{ScanCode::Backspace, modifiers};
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
