// The cost of drawing the shell's screens on the modelled PC: the whole main frame (inside a
// display-off batch, as the page redraw does it) and single rectangle fills and strings.
#include <benchmark/benchmark.h>

#include "browser/directory_reading.h"
#include "platform/pc/pc.h"
#include "resident/shell.h"
#include "screen/draw_primitives.h"
#include "screen/windows.h"

namespace kestrelon {
namespace {

constexpr uint16_t kShellData = 0x9000;

void BM_DrawMainFrame(benchmark::State& state) {
    Pc pc;
    Shell shell(pc.machine, kShellData);
    shell.video.videoSegment = kColourVideoSegment;
    shell.video.monoMode = kFlagClear;
    for (auto _ : state) {
        shell.draw.batchDraw = kFlagSet;
        VideoOff(shell);
        DrawMainFrame(shell, GetCurrentPath(shell));
        shell.draw.batchDraw = kFlagClear;
        VideoOn(shell);
    }
    state.counters["cells"] = benchmark::Counter(static_cast<double>(shell.draw.cellsWritten),
                                                 benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrawMainFrame);

void BM_FillWindow(benchmark::State& state) {
    Pc pc;
    Shell shell(pc.machine, kShellData);
    shell.video.videoSegment = kColourVideoSegment;
    shell.draw.batchDraw = kFlagSet;
    VideoOff(shell);
    for (auto _ : state) {
        FillRect(shell, ScreenPos{3, 28}, ScreenPos{15, 51}, 0x1F);
    }
}
BENCHMARK(BM_FillWindow);

void BM_PutStringAtRetrace(benchmark::State& state) {
    Pc pc;
    Shell shell(pc.machine, kShellData);
    shell.video.videoSegment = kColourVideoSegment;
    for (auto _ : state) {
        PutString(shell, ScreenPos{24, 21}, "Kestrelon - Press <Alt> <F10> for help");
    }
}
BENCHMARK(BM_PutStringAtRetrace);

}  // namespace
}  // namespace kestrelon
