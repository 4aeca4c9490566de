#include "platform/bios/bios_keyboard.h"

#include "platform/bios/bios_beep.h"
#include "platform/bios/bios_data_area.h"
#include "platform/bios/key_buffer.h"
#include "platform/bios/key_table.h"
#include "platform/devices/keyboard_controller.h"
#include "platform/devices/system_control_port.h"

namespace kestrelon {

namespace {

constexpr uint8_t kBreakInterrupt = 0x1B;
constexpr uint8_t kPrintScreenInterrupt = 0x05;

uint8_t Bit(ShiftFlag flag) {
    return static_cast<uint8_t>(flag);
}
uint8_t Bit(ShiftFlag2 flag) {
    return static_cast<uint8_t>(flag);
}

void SetFlags(Memory& memory, BiosField field, uint8_t bits, bool on) {
    uint8_t value = ReadBios8(memory, field);
    value = on ? static_cast<uint8_t>(value | bits) : static_cast<uint8_t>(value & ~bits);
    WriteBios8(memory, field, value);
}

void Store(Machine& machine, uint16_t key) {
    if (StoreKey(machine.memory, key) == KeyStore::Full) {
        BiosBeep(machine);  // the key is dropped
    }
}

void CtrlBreak(Machine& machine) {
    FlushKeys(machine.memory);
    SetFlags(machine.memory, BiosField::BreakFlag, kBreakBit, true);
    machine.Interrupt(kBreakInterrupt);
    Store(machine, 0x0000);  // the XT leaves a zero word behind so a reader wakes up
}

// A lock key: toggles its state on the first make, not on the repeats while it is held.
void LockKey(Memory& memory, ShiftFlag state, ShiftFlag2 down, bool make) {
    if (!make) {
        SetFlags(memory, BiosField::ShiftFlags2, Bit(down), false);
        return;
    }
    if ((ReadBios8(memory, BiosField::ShiftFlags2) & Bit(down)) != 0) {
        return;
    }
    SetFlags(memory, BiosField::ShiftFlags2, Bit(down), true);
    WriteBios8(memory, BiosField::ShiftFlags,
               static_cast<uint8_t>(ReadBios8(memory, BiosField::ShiftFlags) ^ Bit(state)));
}

// Handles the shift and lock keys; answers whether the code was one of them.
bool ShiftKey(Machine& machine, uint8_t scan, bool make, bool extended) {
    Memory& memory = machine.memory;
    switch (static_cast<KeyScan>(scan)) {
        case KeyScan::Ctrl:
            SetFlags(memory, BiosField::ShiftFlags, Bit(ShiftFlag::Ctrl), make);
            return true;
        case KeyScan::Alt:
            SetFlags(memory, BiosField::ShiftFlags, Bit(ShiftFlag::Alt), make);
            if (!make) {
                // A number typed on the keypad with Alt held becomes a character.
                uint8_t typed = ReadBios8(memory, BiosField::AltKeypad);
                WriteBios8(memory, BiosField::AltKeypad, 0);
                if (typed != 0) {
                    Store(machine, typed);
                }
            }
            return true;
        case KeyScan::LeftShift:
            if (!extended) {  // E0 2A is an enhanced keyboard's fake shift
                SetFlags(memory, BiosField::ShiftFlags, Bit(ShiftFlag::LeftShift), make);
            }
            return true;
        case KeyScan::RightShift:
            if (!extended) {
                SetFlags(memory, BiosField::ShiftFlags, Bit(ShiftFlag::RightShift), make);
            }
            return true;
        case KeyScan::CapsLock:
            LockKey(memory, ShiftFlag::CapsLock, ShiftFlag2::CapsLockDown, make);
            return true;
        case KeyScan::NumLock:
            // Ctrl+Num Lock is the XT's pause, which would spin inside the interrupt: ignored.
            if (!make || !TestShift(memory, ShiftFlag::Ctrl)) {
                LockKey(memory, ShiftFlag::NumLock, ShiftFlag2::NumLockDown, make);
            }
            return true;
        case KeyScan::ScrollLock:
            if (make && (extended || TestShift(memory, ShiftFlag::Ctrl))) {
                CtrlBreak(machine);
            } else {
                LockKey(memory, ShiftFlag::ScrollLock, ShiftFlag2::ScrollLockDown, make);
            }
            return true;
        default:
            return false;
    }
}

uint16_t ChooseWord(const Memory& memory, const KeyRow& row, bool extended) {
    if (TestShift(memory, ShiftFlag::Alt)) {
        return row.alt;
    }
    if (TestShift(memory, ShiftFlag::Ctrl)) {
        return row.ctrl;
    }
    bool shifted =
        TestShift(memory, ShiftFlag::LeftShift) || TestShift(memory, ShiftFlag::RightShift);
    switch (row.keyClass) {
        case KeyClass::Letter:
            shifted = shifted != TestShift(memory, ShiftFlag::CapsLock);
            break;
        case KeyClass::Keypad:
            // The grey cursor keys of an enhanced keyboard never give digits.
            shifted = !extended && shifted != TestShift(memory, ShiftFlag::NumLock);
            break;
        case KeyClass::Plain:
            break;
    }
    return shifted ? row.shift : row.normal;
}

}  // namespace

void ProcessScanCode(Machine& machine, uint8_t code) {
    Memory& memory = machine.memory;
    if (code == kExtendedPrefix) {
        SetFlags(memory, BiosField::KeyboardFlags3, kExtendedPrefixSeen, true);
        return;
    }
    bool extended = (ReadBios8(memory, BiosField::KeyboardFlags3) & kExtendedPrefixSeen) != 0;
    SetFlags(memory, BiosField::KeyboardFlags3, kExtendedPrefixSeen, false);
    bool make = (code & kScanBreakBit) == 0;
    uint8_t scan = static_cast<uint8_t>(code & ~kScanBreakBit);

    if (ShiftKey(machine, scan, make, extended)) {
        return;
    }
    if (scan == ScanNumber(KeyScan::Ins) && !make) {
        SetFlags(memory, BiosField::ShiftFlags2, Bit(ShiftFlag2::InsertDown), false);
        return;
    }
    if (!make) {
        return;
    }
    const KeyRow* row = FindKeyRow(scan);
    if (row == nullptr) {
        return;  // F11, F12 and keys the XT keyboard does not have
    }
    bool alt = TestShift(memory, ShiftFlag::Alt);
    bool ctrl = TestShift(memory, ShiftFlag::Ctrl);
    if (alt && ctrl && scan == ScanNumber(KeyScan::Del)) {
        return;  // Ctrl+Alt+Del restarts a PC; here it gives nothing
    }
    if (alt && !extended) {
        if (std::optional<uint8_t> digit = KeypadDigit(scan)) {
            uint8_t typed = ReadBios8(memory, BiosField::AltKeypad);
            WriteBios8(memory, BiosField::AltKeypad, static_cast<uint8_t>(typed * 10 + *digit));
            return;
        }
    }
    bool shifted =
        TestShift(memory, ShiftFlag::LeftShift) || TestShift(memory, ShiftFlag::RightShift);
    if (!alt && !ctrl && shifted && scan == ScanNumber(KeyScan::KeypadStar) && !extended) {
        machine.Interrupt(kPrintScreenInterrupt);
        return;
    }
    uint16_t word = ChooseWord(memory, *row, extended);
    if (word == kNoKey) {
        return;
    }
    if (word == 0x5200) {
        // Ins acting as Ins toggles the insert state once per press.
        if ((ReadBios8(memory, BiosField::ShiftFlags2) & Bit(ShiftFlag2::InsertDown)) == 0) {
            SetFlags(memory, BiosField::ShiftFlags2, Bit(ShiftFlag2::InsertDown), true);
            WriteBios8(memory, BiosField::ShiftFlags,
                       static_cast<uint8_t>(ReadBios8(memory, BiosField::ShiftFlags) ^
                                            Bit(ShiftFlag::Insert)));
        }
    }
    Store(machine, word);
}

void KeyboardInterrupt(Machine& machine) {
    uint8_t code = machine.In(kKeyboardDataPort);
    uint8_t control = machine.In(kSystemControlPort);
    machine.Out(
        kSystemControlPort,
        static_cast<uint8_t>(control | static_cast<uint8_t>(SystemControlBit::KeyboardClear)));
    machine.Out(kSystemControlPort, control);
    ProcessScanCode(machine, code);
    machine.Out(kPicCommandPort, kPicEndOfInterrupt);
}

}  // namespace kestrelon
