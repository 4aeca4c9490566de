// KeyboardHook (INT 9): restarts the blanking countdown, watches the raw scan codes for
// Ctrl+Ins, passes the keystroke on to the BIOS and, while the shell is up, clears the
// Ctrl-Break flag that the BIOS may have set.
#include "platform/bios/bios_data_area.h"
#include "platform/devices/keyboard_controller.h"
#include "platform/services/key_codes.h"
#include "resident/blanking.h"
#include "resident/hooks.h"
#include "resident/resident_state.h"

namespace kestrelon {

namespace {

// A scan code belongs to a group when the group's mask bits are all clear in it. The Ctrl
// group holds 1Dh and 9Dh, the Ins group 52h and D2h; a code may belong to both.
constexpr uint8_t kCtrlGroupMask = 0x62;
constexpr uint8_t kInsGroupMask = 0x2D;
constexpr uint8_t kCtrlMake = ScanNumber(KeyScan::Ctrl);
constexpr uint8_t kInsMake = ScanNumber(KeyScan::Ins);

}  // namespace

void KeyboardHook(Resident& resident) {
    Machine& machine = resident.machine;
    HotkeyState& hotkey = resident.hotkey;
    BlankingKeystroke(resident);

    // The BIOS reads the code again and acknowledges it.
    const uint8_t scan = machine.In(kKeyboardDataPort);
    if ((scan & kCtrlGroupMask) == 0) {
        hotkey.lastCtrlGroupScan = scan;
    }
    if ((scan & kInsGroupMask) == 0) {
        hotkey.lastInsGroupScan = scan;
    }
    if (hotkey.lastCtrlGroupScan == kCtrlMake && hotkey.lastInsGroupScan == kInsMake) {
        hotkey.hotkeyRequest = kFlagSet;
    }

    machine.SimulateInterrupt(resident.Chain(ChainSlot::Keyboard));

    if (hotkey.popupActive == kFlagSet) {
        const uint8_t flag = ReadBios8(machine.memory, BiosField::BreakFlag);
        WriteBios8(machine.memory, BiosField::BreakFlag, static_cast<uint8_t>(flag & ~kBreakBit));
    }
}

}  // namespace kestrelon
