// The host terminal layer's per-frame work: drawing a whole page, a typical small frame,
// and decoding a burst of terminal input.
#include <benchmark/benchmark.h>

#include <string>

#include "host/key_decoder.h"
#include "host/terminal_renderer.h"

namespace kestrelon {
namespace {

DisplaySnapshot BusyPage() {
    DisplaySnapshot display;
    for (int cell = 0; cell < kPageCells; ++cell) {
        display.page[2 * cell] = static_cast<uint8_t>(0x20 + cell % 0xDF);
        display.page[2 * cell + 1] = static_cast<uint8_t>(cell % 7 == 0 ? 0x4F : 0x17);
    }
    return display;
}

void BM_Repaint(benchmark::State& state, ColourSupport colours) {
    const DisplaySnapshot display = BusyPage();
    TerminalRenderer renderer(colours);
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = renderer.Repaint(display, TerminalSize{}).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(BM_Repaint, ansi16, ColourSupport::Ansi16);
BENCHMARK_CAPTURE(BM_Repaint, direct, ColourSupport::Direct);

// The cursor bar moving between two rows, frame after frame.
void BM_CursorBarFrame(benchmark::State& state) {
    DisplaySnapshot display = BusyPage();
    TerminalRenderer renderer(ColourSupport::Ansi16);
    renderer.Render(display, TerminalSize{});
    int row = 5;
    for (auto _ : state) {
        for (int column = 3; column < 17; ++column) {
            display.page[2 * (row * kPageColumns + column) + 1] = 0x17;
            display.page[2 * ((row ^ 1) * kPageColumns + column) + 1] = 0xF0;
        }
        row ^= 1;
        benchmark::DoNotOptimize(renderer.Render(display, TerminalSize{}));
    }
}
BENCHMARK(BM_CursorBarFrame);

void BM_DecodeKeys(benchmark::State& state) {
    std::optional<KeyDecoder> decoder = KeyDecoder::Create("xterm-256color");
    std::string input;
    for (int i = 0; i < 100; ++i) {
        input += "abc\x1b[A\x1bOP\x1b[21;3~\r";
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(decoder->Push(input));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_DecodeKeys);

}  // namespace
}  // namespace kestrelon
