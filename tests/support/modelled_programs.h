// Modelled DOS programs for tests that need an interrupted program: a command prompt waiting in
// DOS 0Ah, a program reading keys through the BIOS, a program that ends in each of DOS's ways,
// and another resident program that takes INT 9. Each is C++ run by the DOS loader with
// DS = ES = its PSP; its scratch data sits in its own block behind the PSP.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_layout.h"
#include "platform/dos/program_loader.h"
#include "platform/machine.h"
#include "platform/services/service_call.h"

namespace kestrelon::programs {

inline constexpr uint8_t kDos = 0x21;
inline constexpr uint8_t kKeyboardService = 0x16;
inline constexpr uint8_t kVideoService = 0x10;

// Where a program keeps what it passes to DOS: offsets in its PSP segment, past the PSP.
inline constexpr uint16_t kLineBuffer = 0x0200;    // 0Ah buffer: capacity, count, text
inline constexpr uint16_t kExecBlock = 0x0300;     // 4Bh parameter block
inline constexpr uint16_t kExecName = 0x0320;      // program name for 4Bh
inline constexpr uint16_t kExecTail = 0x0360;      // command tail for 4Bh: length, text, CR
inline constexpr uint16_t kResidentCode = 0x0100;  // a resident hook's entry in the code segment
inline constexpr uint8_t kLineCapacity = 80;

// INT 21h with AH = function; the caller's registers kept, DOS's results returned.
inline Registers DosCall(Machine& m, uint8_t function,
                         const std::function<void(Registers&)>& setup = {}) {
    return CallService(m, kDos, [&](Registers& cpu) {
        cpu.ax.SetHigh(function);
        if (setup) {
            setup(cpu);
        }
    });
}

inline uint16_t ReadKey(Machine& m) {
    return CallService(m, kKeyboardService, [](Registers& cpu) { cpu.ax.SetHigh(0x00); }).ax;
}

inline bool KeyWaiting(Machine& m) {
    return !CallService(m, kKeyboardService, [](Registers& cpu) {
                cpu.ax.SetHigh(0x01);
            }).Test(Flag::Zero);
}

inline void SetVideoMode(Machine& m, uint8_t mode) {
    CallService(m, kVideoService, [mode](Registers& cpu) { cpu.ax = mode; });
}

// DOS 0Ah into the program's line buffer; the line without its CR.
inline std::string ReadLine(Machine& m) {
    const uint16_t psp = m.cpu.ds;
    m.memory.Write8(FarPtr{psp, kLineBuffer}, kLineCapacity);
    DosCall(m, 0x0A, [&](Registers& cpu) {
        cpu.ds = psp;
        cpu.dx = kLineBuffer;
    });
    const uint8_t count = m.memory.Read8(FarPtr{psp, kLineBuffer + 1});
    std::string line;
    for (uint16_t i = 0; i < count; ++i) {
        line += static_cast<char>(
            m.memory.Read8(FarPtr{psp, static_cast<uint16_t>(kLineBuffer + 2 + i)}));
    }
    return line;
}

// Paragraphs a program keeps of its block before it starts another (DOS gives a program the
// largest block, so it must free memory for its child first).
inline constexpr uint16_t kKeptParagraphs = 0x0100;

// DOS 4Bh 00h: shrinks the program's block, then loads and runs a program by name with a
// tail; returns when it has ended.
inline Registers Execute(Machine& m, std::string_view name, std::string_view tail = "") {
    const uint16_t psp = m.cpu.ds;
    Memory& memory = m.memory;
    DosCall(m, 0x4A, [psp](Registers& cpu) {
        cpu.es = psp;
        cpu.bx = kKeptParagraphs;
    });
    memory.WriteString(FarPtr{psp, kExecName}, name);
    memory.Write8(FarPtr{psp, kExecTail}, static_cast<uint8_t>(tail.size()));
    for (size_t i = 0; i < tail.size(); ++i) {
        memory.Write8(FarPtr{psp, static_cast<uint16_t>(kExecTail + 1 + i)},
                      static_cast<uint8_t>(tail[i]));
    }
    memory.Write8(FarPtr{psp, static_cast<uint16_t>(kExecTail + 1 + tail.size())}, 0x0D);
    for (uint16_t i = 0; i < 14; ++i) {
        memory.Write8(FarPtr{psp, static_cast<uint16_t>(kExecBlock + i)}, 0);
    }
    memory.WriteFarPtr(FarPtr{psp, kExecBlock + 2}, FarPtr{psp, kExecTail});
    return DosCall(m, 0x4B, [&](Registers& cpu) {
        cpu.ax.SetLow(0x00);
        cpu.ds = psp;
        cpu.dx = kExecName;
        cpu.es = psp;
        cpu.bx = kExecBlock;
    });
}

// The ways a program ends.
enum class Ending : uint8_t {
    Return,  // back to PSP:0, the INT 20h there
    Interrupt20,
    Dos00,
    Dos4C,
    Interrupt27,  // keeps 1000h bytes resident
};

inline void End(Machine& m, Ending ending) {
    switch (ending) {
        case Ending::Return:
            return;
        case Ending::Interrupt20:
            m.Interrupt(0x20);
            return;
        case Ending::Dos00:
            DosCall(m, 0x00);
            return;
        case Ending::Dos4C:
            DosCall(m, 0x4C);
            return;
        case Ending::Interrupt27:
            m.cpu.dx = 0x1000;
            m.Interrupt(0x27);
            return;
    }
}

// A program made of a routine: runs it, then ends as asked.
inline ModelledProgram Routine(std::function<void(Machine&)> routine,
                               Ending ending = Ending::Return) {
    return ModelledProgram{[routine = std::move(routine), ending](Machine& m) {
        routine(m);
        End(m, ending);
    }};
}

// A command prompt: reads lines with DOS 0Ah and records them; "EXIT" ends it with 4Ch, any
// other line runs the program it names through 4Bh with the rest as its tail.
inline ModelledProgram CommandPrompt(std::vector<std::string>& lines) {
    return ModelledProgram{[&lines](Machine& m) {
        for (;;) {
            const std::string line = ReadLine(m);
            lines.push_back(line);
            if (line == "EXIT" || line == "exit") {
                End(m, Ending::Dos4C);
                return;
            }
            if (!line.empty()) {
                const size_t blank = line.find(' ');
                Execute(m, line.substr(0, blank),
                        blank == std::string::npos ? std::string_view{}
                                                   : std::string_view(line).substr(blank + 1));
            }
        }
    }};
}

// Reads keys through INT 16h 00h until it has count of them.
inline ModelledProgram BiosKeyReader(std::vector<uint16_t>& keys, size_t count) {
    return ModelledProgram{[&keys, count](Machine& m) {
        while (keys.size() < count) {
            keys.push_back(ReadKey(m));
        }
    }};
}

// Another resident program: takes INT 9 with a handler in its own code segment that counts
// the keyboard interrupts and chains on, and stays resident through INT 27h. Its segment
// carries no install signature.
inline ModelledProgram KeyboardResident(int& interrupts) {
    return ModelledProgram{[&interrupts](Machine& m) {
        const uint16_t code = m.cpu.code.segment;
        const FarPtr entry{code, kResidentCode};
        const FarPtr previous = m.GetVector(0x09);
        m.PlaceHandler(entry, [&interrupts, previous](Machine& machine) {
            ++interrupts;
            machine.SimulateInterrupt(previous);
        });
        m.SetVector(0x09, entry);
        End(m, Ending::Interrupt27);
    }};
}

}  // namespace kestrelon::programs
