// KESTRELON_HOTKEY: the terminal key that pops the shell up in the resident run, for terminals
// that cannot send Ctrl+Ins. The host gives the resident program the PC's Ctrl+Ins for that
// key, so its keyboard hook, its guard and its counts see the PC's own hotkey; Ctrl+Ins keeps
// working wherever the terminal sends it.
//
// The values, in the notation of terminal key bindings:
//   F11, F12              the function keys
//   C-Space               Ctrl+Space (the terminal sends NUL)
//   C-]  C-\  C-^         Ctrl+] (1Dh), Ctrl+\ (1Ch), Ctrl+^ (1Eh)
//   M-a ... M-z, M-0 ...  Alt and a letter or digit (ESC and the character): M-K is Alt+Shift+K
//   C-Ins                 Ctrl+Ins, the default
// Key names and the C- and M- prefixes are taken in any case (f12, c-ins); the character after
// M- keeps its case. A key the programs in the shell need (Enter, Tab, Esc, Ctrl and a letter,
// a plain character) is refused, as is a value outside the list.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/drive_settings.h"
#include "host/key_decoder.h"
#include "host/pc_keystroke.h"
#include "platform/result.h"

namespace kestrelon {

// The PC's hotkey.
inline constexpr PcKeystroke kCtrlIns{KeyScan::Ins, KeyModifiers{.ctrl = true}};

struct PopupKey {
    std::string name = "C-Ins";        // its written form, as the README writes it
    PcKeystroke keystroke = kCtrlIns;  // what the key decoder makes of the terminal's bytes

    bool operator==(const PopupKey&) const = default;
};

// The key a value of KESTRELON_HOTKEY names (unset: Ctrl+Ins), or why it is not taken.
Result<PopupKey, SettingsError> ReadPopupKey(const std::optional<std::string>& value);

// What the resident program is given for a decoded key: Ctrl+Ins for the pop-up key, the key's
// own keystroke for any other.
std::optional<PcKeystroke> KeystrokeForProgram(const PopupKey& popupKey, const DecodedKey& key);

}  // namespace kestrelon
