// The shadow on any child output with resizes between its pieces: it never crashes, libvterm's
// cursor never leaves its screen, and the output cut into random writes leaves the screen
// (every cell, the pen and the cursor, as the paint-back gives them) that one write per stretch
// between resizes leaves. The mutator splices in pieces of the terminal's grammar.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz/child_output_grammar.h"
#include "host/vterm_shadow.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

using kestrelon::TerminalSize;
using kestrelon::VtermShadow;
using kestrelon::fuzzing::kResizeMarker;

// The header: where the writes are cut, the size, and one resize (to what and where).
constexpr size_t kHeader = 5;

// A resize marker's size: a quarter of them the smallest screens (up to 5x3, around the 4x2
// below which libvterm's model stops), the rest up to 192x100 (80x25 is 8Fh, 58h).
TerminalSize MarkedSize(uint8_t columns, uint8_t rows) {
    constexpr int kTiny = 64;
    return TerminalSize{columns < kTiny ? 1 + columns % 5 : columns - kTiny + 1,
                        rows < kTiny ? 1 + rows % 3 : 1 + (rows - kTiny) % 100};
}

using Step = std::variant<std::string_view, TerminalSize>;  // a write or a resize

std::vector<Step> StepsOf(const uint8_t* data, size_t size) {
    const TerminalSize headerSize{1 + (data[3] * 7) % 132, 1 + (data[3] * 13) % 60};
    std::string_view body(reinterpret_cast<const char*>(data + kHeader), size - kHeader);
    const size_t headerResizeAt = data[4] == 0 ? body.size() + 1 : body.size() * data[4] / 256;
    std::vector<Step> steps;
    size_t at = 0;
    bool headerResized = false;
    const auto write = [&](size_t end) {
        if (!headerResized && at <= headerResizeAt && headerResizeAt <= end) {
            steps.emplace_back(body.substr(at, headerResizeAt - at));
            steps.emplace_back(headerSize);
            at = headerResizeAt;
            headerResized = true;
        }
        steps.emplace_back(body.substr(at, end - at));
    };
    while (at <= body.size()) {
        const size_t marker = body.find(kResizeMarker, at);
        if (marker == std::string_view::npos || marker + kResizeMarker.size() + 2 > body.size()) {
            write(body.size());
            break;
        }
        write(marker);
        const size_t sizeAt = marker + kResizeMarker.size();
        steps.emplace_back(
            MarkedSize(static_cast<uint8_t>(body[sizeAt]), static_cast<uint8_t>(body[sizeAt + 1])));
        at = sizeAt + 2;
    }
    return steps;
}

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// libvterm's cursor stays on the screen it models (at least 4x2). Looked at where the shadow
// settles anyway (a resize, the end): reading it settles the text it holds back.
void CheckCursor(const VtermShadow& shadow) {
    const kestrelon::ShadowCursor cursor = shadow.Cursor();
    const TerminalSize size = shadow.Size();
    if (cursor.row < 0 || cursor.column < 0 || cursor.row >= std::max(size.rows, 2) ||
        cursor.column >= std::max(size.columns, 4)) {
        Fail("the cursor left the screen");
    }
}

}  // namespace

// libvterm 0.1.4 answers a status request it does not know (DCS $ q) through printf's "%.s"
// with no string behind it: the C library reads that as precision 0 and reads nothing, the
// sanitizer's check of printf's arguments as a whole string and reads a wild pointer.
extern "C" const char* __asan_default_options() {
    return "check_printf=0";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader) {
        return 0;
    }
    uint32_t random = data[0] * 2654435761u + 1;
    const TerminalSize first{1 + data[1] % 132, 1 + data[2] % 60};
    const std::vector<Step> steps = StepsOf(data, size);

    VtermShadow whole(first, nullptr);
    VtermShadow pieces(first, nullptr);
    for (const Step& step : steps) {
        if (const auto* resize = std::get_if<TerminalSize>(&step)) {
            whole.Resize(*resize);
            pieces.Resize(*resize);
            CheckCursor(whole);
            CheckCursor(pieces);
            continue;
        }
        const std::string_view output = std::get<std::string_view>(step);
        whole.Write(output);
        for (size_t at = 0; at < output.size();) {
            random = random * 1103515245u + 12345u;
            const size_t piece = std::min<size_t>(output.size() - at, 1 + (random >> 16) % 32);
            pieces.Write(output.substr(at, piece));
            at += piece;
        }
    }
    CheckCursor(whole);
    if (whole.PaintBack() != pieces.PaintBack() ||
        whole.AlternateScreen() != pieces.AlternateScreen()) {
        Fail("the screen depends on how the output was cut");
    }
    return 0;
}

// Half the mutations are libFuzzer's own (with the dictionary); the others splice pieces of
// the grammar into the output, in place of a few bytes.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned seed) {
    std::minstd_rand random(seed);
    if (size >= kHeader && random() % 2 == 0) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    if (maxSize < kHeader) {
        return size;
    }
    std::string input(reinterpret_cast<const char*>(data), size);
    while (input.size() < kHeader) {
        input += static_cast<char>(random());
    }
    kestrelon::fuzzing::ChildOutputGrammar grammar(static_cast<unsigned>(random()));
    for (auto count = 1 + random() % 4; count > 0; --count) {
        const size_t at = kHeader + random() % (input.size() - kHeader + 1);
        const size_t replaced = std::min<size_t>(random() % 8, input.size() - at);
        input.replace(at, replaced, grammar.Piece());
    }
    input.resize(std::min(input.size(), maxSize));
    std::memcpy(data, input.data(), input.size());
    return input.size();
}
