// The console: output through the BIOS teletype (INT 10h 0Eh) and input through the keyboard
// service (INT 16h), both called through their vectors, so hooks on them see DOS's own calls.
// An extended key (ASCII 0) is handed out as 0 and then its scan code. Ctrl+C on the checking
// functions echoes ^C and calls INT 23h; if that returns, the input goes on.
#include <algorithm>
#include <array>

#include "platform/dos/dos_kernel.h"
#include "platform/dos/dos_layout.h"

namespace kestrelon {

namespace {

constexpr uint8_t kControlC = 0x03;
constexpr uint8_t kBell = 0x07;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint16_t kLongestDollarString = 0xFFFF;
constexpr size_t kConsoleLineCapacity = 128;

enum class KeyboardFunction : uint8_t { ReadKey = 0x00, KeyStatus = 0x01 };

}  // namespace

uint16_t Dos::BiosReadKey() {
    Registers saved = machine_.cpu;
    machine_.cpu.ax.SetHigh(static_cast<uint8_t>(KeyboardFunction::ReadKey));
    machine_.Interrupt(dos::kKeyboardService);
    uint16_t key = machine_.cpu.ax;
    machine_.cpu = saved;
    return key;
}

bool Dos::BiosKeyWaiting() {
    Registers saved = machine_.cpu;
    machine_.cpu.ax.SetHigh(static_cast<uint8_t>(KeyboardFunction::KeyStatus));
    machine_.Interrupt(dos::kKeyboardService);
    bool waiting = !machine_.cpu.Test(Flag::Zero);
    machine_.cpu = saved;
    return waiting;
}

void Dos::BiosTeletype(uint8_t character) {
    Registers saved = machine_.cpu;
    machine_.cpu.ax.SetHigh(0x0E);
    machine_.cpu.ax.SetLow(character);
    machine_.cpu.bx = 0x0007;  // page 0, colour for graphics modes
    machine_.Interrupt(dos::kVideoService);
    machine_.cpu = saved;
}

void Dos::Break() {
    BiosTeletype('^');
    BiosTeletype('C');
    BiosTeletype(kCarriageReturn);
    BiosTeletype(kLineFeed);
    Registers saved = machine_.cpu;
    machine_.Interrupt(static_cast<uint8_t>(dos::DosVector::Break));
    machine_.cpu = saved;
}

uint8_t Dos::ReadCharacter(Echo echo, BreakCheck check) {
    while (true) {
        uint8_t character;
        if (pendingScanCode_) {
            character = *pendingScanCode_;
            pendingScanCode_.reset();
        } else {
            uint16_t key = BiosReadKey();
            character = static_cast<uint8_t>(key);
            if (character == 0) {
                pendingScanCode_ = static_cast<uint8_t>(key >> 8);
            }
        }
        if (check == BreakCheck::On && character == kControlC) {
            Break();
            continue;
        }
        if (echo == Echo::On) {
            BiosTeletype(character);
        }
        return character;
    }
}

std::optional<uint8_t> Dos::PollCharacter() {
    if (!pendingScanCode_ && !BiosKeyWaiting()) {
        return std::nullopt;
    }
    return ReadCharacter(Echo::Off, BreakCheck::Off);
}

bool Dos::InputReady() {
    return pendingScanCode_.has_value() || BiosKeyWaiting();
}

void Dos::WriteCharacter(uint8_t character) {
    BiosTeletype(character);
}

void Dos::WriteDollarString(FarPtr text) {
    for (uint16_t i = 0; i < kLongestDollarString; ++i) {
        uint8_t character = machine_.memory.Read8(text + i);
        if (character == '$') {
            return;
        }
        BiosTeletype(character);
    }
}

// Buffer: byte 0 the room (CR included), byte 1 the count typed, then the characters and CR.
void Dos::ReadLine(FarPtr buffer) {
    Memory& memory = machine_.memory;
    uint8_t room = memory.Read8(buffer);
    if (room == 0) {
        return;
    }
    uint8_t count = 0;
    while (true) {
        uint8_t character = ReadCharacter(Echo::Off, BreakCheck::On);
        if (character == 0) {
            ReadCharacter(Echo::Off, BreakCheck::Off);  // extended keys do not edit the line
            continue;
        }
        if (character == kCarriageReturn) {
            memory.Write8(buffer + static_cast<uint16_t>(2 + count), kCarriageReturn);
            BiosTeletype(kCarriageReturn);
            break;
        }
        if (character == kBackspace) {
            if (count > 0) {
                --count;
                BiosTeletype(kBackspace);
                BiosTeletype(' ');
                BiosTeletype(kBackspace);
            }
            continue;
        }
        if (count + 1 >= room) {
            BiosTeletype(kBell);
            continue;
        }
        memory.Write8(buffer + static_cast<uint16_t>(2 + count), character);
        ++count;
        BiosTeletype(character);
    }
    memory.Write8(buffer + 1, count);
}

// Reading CON: a whole line is edited as for 0Ah, then handed out with CR LF, across calls.
size_t Dos::ReadConsole(std::span<uint8_t> into) {
    if (consoleLine_.empty()) {
        std::array<uint8_t, 2 + kConsoleLineCapacity> line{};
        line[0] = static_cast<uint8_t>(kConsoleLineCapacity);
        // The editor works in memory; use a scratch area in DOS's data segment.
        const FarPtr scratch{dos::kDataSegment, 0x0100};
        machine_.memory.WriteBlock(scratch, line);
        ReadLine(scratch);
        machine_.memory.ReadBlock(scratch, line);
        consoleLine_.assign(reinterpret_cast<const char*>(&line[2]), line[1]);
        consoleLine_ += "\r\n";
        BiosTeletype(kLineFeed);
    }
    size_t count = std::min(into.size(), consoleLine_.size());
    std::copy_n(consoleLine_.begin(), count, into.begin());
    consoleLine_.erase(0, count);
    return count;
}

}  // namespace kestrelon
