// Thin INT 21h wrappers for the shell's screen and browser code.
#include "screen/dos_calls.h"

#include <algorithm>

#include "screen/pc_hardware.h"
#include "screen/service_call.h"
#include "screen/shell.h"

namespace kestrelon {
namespace {

constexpr size_t kPathAreaSize = 128;
constexpr size_t kDirectoryAreaSize = 64;
constexpr size_t kFcbNameBytes = 11;

Registers CallDos(Shell& shell, DosFunction function, auto&& setup) {
    return CallService(shell.machine, kDosInterrupt, [&](Registers& cpu) {
        cpu.ax.SetHigh(static_cast<uint8_t>(function));
        cpu.ds = shell.dataSegment;
        cpu.es = shell.dataSegment;
        setup(cpu);
    });
}

// Copies a string into a scratch area of the resident data, cut to fit with its terminator.
FarPtr PlaceString(Shell& shell, uint16_t offset, size_t areaSize, std::string_view text) {
    text = text.substr(0, std::min(text.find('\0'), areaSize - 1));
    shell.machine.memory.WriteString(shell.Data(offset), text);
    return shell.Data(offset);
}

}  // namespace

uint8_t DosCurrentDrive(Shell& shell) {
    return CallDos(shell, DosFunction::GetCurrentDrive, [](Registers&) {}).ax.Low();
}

void DosSelectDisk(Shell& shell, uint8_t drive) {
    CallDos(shell, DosFunction::SelectDisk, [&](Registers& cpu) { cpu.dx.SetLow(drive); });
}

DosOutcome DosChangeDirectory(Shell& shell, std::string_view path) {
    FarPtr text = PlaceString(shell, shell_data::kPath, kPathAreaSize, path);
    Registers out =
        CallDos(shell, DosFunction::ChangeDirectory, [&](Registers& cpu) { cpu.dx = text.offset; });
    return out.Carry() ? DosOutcome::Failed : DosOutcome::Done;
}

DosOutcome DosDeleteFile(Shell& shell, std::string_view path) {
    FarPtr text = PlaceString(shell, shell_data::kPath, kPathAreaSize, path);
    Registers out =
        CallDos(shell, DosFunction::DeleteFile, [&](Registers& cpu) { cpu.dx = text.offset; });
    return out.Carry() ? DosOutcome::Failed : DosOutcome::Done;
}

void DosSetDta(Shell& shell, FarPtr dta) {
    CallDos(shell, DosFunction::SetDta, [&](Registers& cpu) {
        cpu.ds = dta.segment;
        cpu.dx = dta.offset;
    });
}

std::string DosCurrentDirectory(Shell& shell) {
    FarPtr area = shell.Data(shell_data::kDirectory);
    shell.machine.memory.Write8(area, 0);
    Registers out = CallDos(shell, DosFunction::GetCurrentDirectory, [&](Registers& cpu) {
        cpu.dx.SetLow(0);  // the current drive
        cpu.si = area.offset;
    });
    if (out.Carry()) {
        return {};
    }
    return shell.machine.memory.ReadString(area, kDirectoryAreaSize - 1);
}

SearchResult DosFindFirst(Shell& shell, std::string_view spec, uint16_t attributes) {
    FarPtr path = PlaceString(shell, shell_data::kPath, kPathAreaSize, spec);
    Registers out = CallDos(shell, DosFunction::FindFirst, [&](Registers& cpu) {
        cpu.cx = attributes;
        cpu.dx = path.offset;
    });
    return out.Carry() ? SearchResult::NoneFound : SearchResult::Found;
}

SearchResult DosFindNext(Shell& shell) {
    Registers out = CallDos(shell, DosFunction::FindNext, [](Registers&) {});
    return out.Carry() ? SearchResult::NoneFound : SearchResult::Found;
}

std::string DosParseName(Shell& shell, std::string_view name) {
    FarPtr text = PlaceString(shell, shell_data::kName, 13, name);
    FarPtr fcb = shell.Data(shell_data::kFcb);
    Memory& memory = shell.machine.memory;
    memory.Write8(fcb, 0);
    for (uint16_t i = 1; i <= kFcbNameBytes; ++i) {
        memory.Write8(fcb + i, ' ');
    }
    CallDos(shell, DosFunction::ParseFilename, [&](Registers& cpu) {
        cpu.ax.SetLow(kParseOptions);
        cpu.si = text.offset;
        cpu.di = fcb.offset;
    });
    std::string result(kFcbNameBytes, ' ');
    for (uint16_t i = 0; i < kFcbNameBytes; ++i) {
        result[i] = static_cast<char>(memory.Read8(fcb + static_cast<uint16_t>(i + 1)));
    }
    return result;
}

DosTime DosGetTime(Shell& shell) {
    Registers out = CallDos(shell, DosFunction::GetTime, [](Registers&) {});
    return DosTime{out.cx.High(), out.cx.Low(), out.dx.High(), out.dx.Low()};
}

}  // namespace kestrelon
