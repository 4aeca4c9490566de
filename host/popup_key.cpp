// Reading KESTRELON_HOTKEY, and the pop-up key among the decoded keys. Each key is kept as the
// keystroke the decoder's own table gives for what libtermkey makes of the terminal's bytes, so
// that the two cannot disagree (Ctrl+^ is Ctrl and Shift+6 there, as on the PC).
#include "host/popup_key.h"

#include <termkey.h>

#include <cctype>

#include "host/termkey_keys.h"

namespace kestrelon {

namespace {

constexpr std::string_view kTakes =
    "it takes F11, F12, C-Space, C-], C-\\, C-^, M- and a letter or digit, or C-Ins";

struct OfferedKey {
    std::string_view name;
    TermKeyKey decoded;  // as libtermkey reports the key
};

const OfferedKey kOfferedKeys[] = {
    {"F11", {.type = TERMKEY_TYPE_FUNCTION, .code = {.number = 11}, .modifiers = 0, .utf8 = {}}},
    {"F12", {.type = TERMKEY_TYPE_FUNCTION, .code = {.number = 12}, .modifiers = 0, .utf8 = {}}},
    // NUL
    {"C-Space",
     {.type = TERMKEY_TYPE_KEYSYM,
      .code = {.sym = TERMKEY_SYM_SPACE},
      .modifiers = TERMKEY_KEYMOD_CTRL,
      .utf8 = {}}},
    // 1Dh, 1Ch, 1Eh
    {"C-]",
     {.type = TERMKEY_TYPE_UNICODE,
      .code = {.codepoint = ']'},
      .modifiers = TERMKEY_KEYMOD_CTRL,
      .utf8 = {}}},
    {"C-\\",
     {.type = TERMKEY_TYPE_UNICODE,
      .code = {.codepoint = '\\'},
      .modifiers = TERMKEY_KEYMOD_CTRL,
      .utf8 = {}}},
    {"C-^",
     {.type = TERMKEY_TYPE_UNICODE,
      .code = {.codepoint = '^'},
      .modifiers = TERMKEY_KEYMOD_CTRL,
      .utf8 = {}}},
    {"C-Ins",
     {.type = TERMKEY_TYPE_KEYSYM,
      .code = {.sym = TERMKEY_SYM_INSERT},
      .modifiers = TERMKEY_KEYMOD_CTRL,
      .utf8 = {}}},
};

// Keys the shell and the programs in it act on: they stay theirs.
constexpr std::string_view kChildKeyNames[] = {
    "Enter", "Return", "Tab", "Esc", "Escape", "Backspace", "Space",
};

constexpr std::string_view kAltPrefix = "M-";
constexpr std::string_view kCtrlPrefix = "C-";

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

bool StartsIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// A plain character, Ctrl and a letter (C-c, C-d, C-z, C-m for Enter, C-i for Tab), Ctrl+[ (Esc)
// and Ctrl+? (DEL), or a named key of the child's.
bool ChildNeeds(std::string_view value) {
    if (value.size() == 1) {
        return std::isgraph(static_cast<unsigned char>(value[0])) != 0;
    }
    if (value.size() == 3 && StartsIgnoringCase(value, kCtrlPrefix)) {
        const unsigned char key = static_cast<unsigned char>(value[2]);
        return std::isalpha(key) != 0 || key == '[' || key == '?';
    }
    for (const std::string_view name : kChildKeyNames) {
        if (SameIgnoringCase(value, name)) {
            return true;
        }
    }
    return false;
}

// Every key offered has its PC keystroke in the decoder's table.
PopupKey Offered(std::string_view name, const TermKeyKey& decoded) {
    return PopupKey{std::string(name), PcKeystrokeFor(decoded).value()};
}

}  // namespace

Result<PopupKey, SettingsError> ReadPopupKey(const std::optional<std::string>& value) {
    if (!value || value->empty()) {
        return PopupKey{};
    }
    const std::string_view text = *value;
    for (const OfferedKey& offered : kOfferedKeys) {
        if (SameIgnoringCase(text, offered.name)) {
            return Offered(offered.name, offered.decoded);
        }
    }
    if (text.size() == 3 && StartsIgnoringCase(text, kAltPrefix) &&
        std::isalnum(static_cast<unsigned char>(text[2])) != 0) {
        const char character = text[2];
        // ESC O and ESC P begin the terminal's own sequences (SS3 and DCS): the key after them
        // would be taken into the sequence.
        if (character == 'O' || character == 'P') {
            return SettingsError{"KESTRELON_HOTKEY is '" + *value +
                                 "', which begins the terminal's own key sequences; " +
                                 std::string(kTakes)};
        }
        TermKeyKey decoded{};
        decoded.type = TERMKEY_TYPE_UNICODE;
        decoded.code.codepoint = character;
        decoded.modifiers = TERMKEY_KEYMOD_ALT;
        return Offered(std::string(kAltPrefix) + character, decoded);
    }
    if (ChildNeeds(text)) {
        return SettingsError{"KESTRELON_HOTKEY is '" + *value +
                             "', a key the programs in the shell need; " + std::string(kTakes)};
    }
    return SettingsError{"KESTRELON_HOTKEY is '" + *value + "'; " + std::string(kTakes)};
}

std::optional<PcKeystroke> KeystrokeForProgram(const PopupKey& popupKey, const DecodedKey& key) {
    if (key.keystroke == popupKey.keystroke) {
        return kCtrlIns;
    }
    return key.keystroke;
}

}  // namespace kestrelon
