// The shadow on any child output: it never crashes, and the output cut into random writes
// leaves the screen (every cell, the pen and the cursor, as the paint-back gives them) that
// one write leaves, with a resize at the same point of the stream in both.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/vterm_shadow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kHeader = 5;
    if (size < kHeader) {
        return 0;
    }
    // The header: where the writes are cut, the size, and a resize (where and to what).
    uint32_t random = data[0] * 2654435761u + 1;
    const kestrelon::TerminalSize first{1 + data[1] % 132, 1 + data[2] % 60};
    const kestrelon::TerminalSize second{1 + (data[3] * 7) % 132, 1 + (data[3] * 13) % 60};
    std::string_view output(reinterpret_cast<const char*>(data + kHeader), size - kHeader);
    const size_t resizeAt = data[4] == 0 ? output.size() + 1 : output.size() * data[4] / 256;

    kestrelon::VtermShadow whole(first, nullptr);
    kestrelon::VtermShadow pieces(first, nullptr);
    whole.Write(output.substr(0, std::min(resizeAt, output.size())));
    if (resizeAt <= output.size()) {
        whole.Resize(second);
        whole.Write(output.substr(resizeAt));
    }
    size_t at = 0;
    if (resizeAt == 0) {
        pieces.Resize(second);
    }
    while (at < output.size()) {
        random = random * 1103515245u + 12345u;
        size_t piece = std::min<size_t>(output.size() - at, 1 + (random >> 16) % 32);
        if (at < resizeAt && at + piece > resizeAt) {
            piece = resizeAt - at;
        }
        pieces.Write(output.substr(at, piece));
        at += piece;
        if (at == resizeAt) {
            pieces.Resize(second);
        }
    }
    if (whole.PaintBack() != pieces.PaintBack() ||
        whole.AlternateScreen() != pieces.AlternateScreen()) {
        std::fprintf(stderr, "the screen depends on how the output was cut\n");
        std::abort();
    }
    return 0;
}
