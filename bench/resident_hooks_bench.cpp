// What the resident hooks add: an INT 21h call through DosHook and a keystroke through
// KeyboardHook, each beside the same call on a PC without Kestrelon installed (argument 0).
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

#include "platform/bios/bios_data_area.h"
#include "platform/devices/scan_codes.h"
#include "platform/pc/pc.h"
#include "platform/services/program_name.h"
#include "resident/startup.h"

namespace kestrelon {
namespace {

constexpr uint8_t kGetCurrentDrive = 0x19;  // the least work DOS does for a call
constexpr uint8_t kGetTime = 0x2C;          // a call that reads the clock

// A booted PC, with Kestrelon installed when installed is 1.
struct BenchPc {
    explicit BenchPc(int64_t installed) : kestrelon(pc.machine) {
        if (installed != 0) {
            const DosResult<ProgramExit> exit =
                pc.DosKernel().RunProgram(KestrelonProgram(kestrelon), kProgramFileName, "");
            if (!exit.ok() || exit.value().kind != ExitKind::KeepResident) {
                throw std::runtime_error("Kestrelon did not install");
            }
        }
        pc.machine.EnableInterrupts();
    }
    Pc pc;
    Kestrelon kestrelon;
};

void DosCall(benchmark::State& state, uint8_t function) {
    BenchPc bench(state.range(0));
    Machine& machine = bench.pc.machine;
    for (auto _ : state) {
        machine.cpu.ax.SetHigh(function);
        machine.Interrupt(0x21);
        benchmark::DoNotOptimize(machine.cpu.ax.x);
    }
}

void BM_DosGetDrive(benchmark::State& state) {
    DosCall(state, kGetCurrentDrive);
}
BENCHMARK(BM_DosGetDrive)->Arg(0)->Arg(1)->ArgName("hooks");

void BM_DosGetTime(benchmark::State& state) {
    DosCall(state, kGetTime);
}
BENCHMARK(BM_DosGetTime)->Arg(0)->Arg(1)->ArgName("hooks");

void BM_Keystroke(benchmark::State& state) {
    BenchPc bench(state.range(0));
    Machine& machine = bench.pc.machine;
    for (auto _ : state) {
        bench.pc.Keyboard().PushScanCode(ScanNumber(KeyScan::A));
        machine.DeliverPendingInterrupts();
        bench.pc.Keyboard().PushScanCode(ScanNumber(KeyScan::A) | kScanBreakBit);
        machine.DeliverPendingInterrupts();
        // The key word is dropped so the BIOS buffer never fills.
        WriteBios16(machine.memory, BiosField::KeyBufferHead,
                    ReadBios16(machine.memory, BiosField::KeyBufferTail));
    }
}
BENCHMARK(BM_Keystroke)->Arg(0)->Arg(1)->ArgName("hooks");

}  // namespace
}  // namespace kestrelon
