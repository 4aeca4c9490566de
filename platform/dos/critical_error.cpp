// Raising INT 24h and DOS's own answer to it.
#include "platform/dos/critical_error.h"

#include <array>
#include <string_view>

#include "platform/dos/dos_devices.h"
#include "platform/dos/dos_layout.h"
#include "platform/machine.h"

namespace kestrelon {

namespace {

// DOS's texts by error code.
constexpr std::array<std::string_view, 13> kCriticalTexts = {
    "Write protect error",   // 00h
    "Invalid unit",          // 01h
    "Not ready",             // 02h
    "Bad command",           // 03h
    "Data error",            // 04h
    "Bad call format",       // 05h
    "Seek error",            // 06h
    "Non-DOS disk",          // 07h
    "Sector not found",      // 08h
    "Printer out of paper",  // 09h
    "Write fault",           // 0Ah
    "Read fault",            // 0Bh
    "General failure",       // 0Ch
};

constexpr std::string_view kChoices = "Abort, Retry, Ignore, Fail?";

struct AnswerKey {
    char key;
    CriticalAction action;
};
constexpr std::array<AnswerKey, 4> kAnswers = {{
    {'A', CriticalAction::Abort},
    {'R', CriticalAction::Retry},
    {'I', CriticalAction::Ignore},
    {'F', CriticalAction::Fail},
}};

void Teletype(Machine& machine, char c) {
    machine.cpu.ax.SetHigh(0x0E);
    machine.cpu.ax.SetLow(static_cast<uint8_t>(c));
    machine.cpu.bx = 0x0007;
    machine.Interrupt(dos::kVideoService);
}

void TeletypeText(Machine& machine, std::string_view text) {
    for (char c : text) {
        Teletype(machine, c);
    }
}

}  // namespace

CriticalAction CallCriticalHandler(Machine& machine, const CriticalRequest& request) {
    Registers saved = machine.cpu;
    uint8_t ah =
        kAllowFailRetryIgnore | static_cast<uint8_t>(static_cast<uint8_t>(request.area) << 1);
    if (request.transfer == Transfer::Writing) {
        ah |= kCriticalWritingBit;
    }
    if (request.source == FaultSource::CharacterDevice) {
        ah |= kCriticalDeviceBit;
    }
    machine.cpu.ax.SetHigh(ah);
    machine.cpu.ax.SetLow(request.drive);
    machine.cpu.di = static_cast<uint8_t>(request.code);
    machine.cpu.bp = request.deviceHeader.segment;
    machine.cpu.si = request.deviceHeader.offset;
    machine.Interrupt(static_cast<uint8_t>(dos::DosVector::CriticalError));
    uint8_t answer = machine.cpu.ax.Low();
    machine.cpu = saved;
    switch (answer) {
        case 0x00:
            return CriticalAction::Ignore;
        case 0x01:
            return CriticalAction::Retry;
        case 0x02:
            return CriticalAction::Abort;
        default:
            return CriticalAction::Fail;
    }
}

std::string CriticalQuestion(const Machine& machine) {
    const Registers& cpu = machine.cpu;
    uint8_t code = static_cast<uint8_t>(cpu.di);
    std::string text(code < kCriticalTexts.size() ? kCriticalTexts[code] : kCriticalTexts.back());
    text += (cpu.ax.High() & kCriticalWritingBit) != 0 ? " writing" : " reading";
    FarPtr header{cpu.bp, cpu.si};
    bool device =
        (cpu.ax.High() & kCriticalDeviceBit) != 0 &&
        (machine.memory.Read16(header + static_cast<uint16_t>(DeviceHeaderField::Attribute)) &
         kCharacterDevice) != 0;
    if (device) {
        text += " device ";
        for (uint16_t i = 0; i < 8; ++i) {
            char c = static_cast<char>(
                machine.memory.Read8(header + static_cast<uint16_t>(DeviceHeaderField::Name) + i));
            if (c == ' ' || c == '\0') {
                break;
            }
            text += c;
        }
    } else {
        text += " drive ";
        text += static_cast<char>('A' + cpu.ax.Low());
    }
    return text;
}

void DefaultCriticalHandler(Machine& machine) {
    Registers saved = machine.cpu;
    std::string question = CriticalQuestion(machine);
    TeletypeText(machine, question);
    TeletypeText(machine, "\r\n");
    TeletypeText(machine, kChoices);
    CriticalAction action = CriticalAction::Fail;
    for (bool answered = false; !answered;) {
        machine.cpu.ax = 0x0000;
        machine.Interrupt(dos::kKeyboardService);
        char typed = static_cast<char>(machine.cpu.ax.Low());
        char upper = (typed >= 'a' && typed <= 'z') ? static_cast<char>(typed - 'a' + 'A') : typed;
        for (const AnswerKey& answer : kAnswers) {
            if (answer.key == upper) {
                action = answer.action;
                answered = true;
                Teletype(machine, typed);
                TeletypeText(machine, "\r\n");
            }
        }
    }
    machine.cpu = saved;
    machine.cpu.ax.SetLow(static_cast<uint8_t>(action));
}

}  // namespace kestrelon
