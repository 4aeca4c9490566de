// The key decoder on any terminal input, pushed in pieces with the escape timeout passing at
// random points: it never crashes, and every input byte is reported once, in order.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/key_decoder.h"

namespace {

constexpr std::array<const char*, 4> kTerminals = {"xterm", "linux", "tmux-256color", "screen"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    // The first byte picks the terminal, the second seeds where the input is cut.
    const char* terminal = kTerminals[data[0] % kTerminals.size()];
    uint32_t random = data[1] * 2654435761u + 1;
    std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);
    // One decoder per terminal for all inputs (loading terminfo dominates otherwise): after
    // the final Flush it holds nothing, as a fresh one.
    static std::array<std::optional<kestrelon::KeyDecoder>, kTerminals.size()> decoders;
    std::optional<kestrelon::KeyDecoder>& decoder = decoders[data[0] % kTerminals.size()];
    if (!decoder) {
        decoder = kestrelon::KeyDecoder::Create(terminal);
    }
    if (!decoder) {
        std::abort();
    }
    std::string seen;
    auto note = [&](const std::vector<kestrelon::DecodedKey>& keys) {
        for (const kestrelon::DecodedKey& key : keys) {
            if (key.bytes.empty()) {
                std::fprintf(stderr, "a key without bytes\n");
                std::abort();
            }
            seen += key.bytes;
        }
    };
    size_t at = 0;
    while (at < input.size()) {
        random = random * 1103515245u + 12345u;
        const size_t piece = std::min<size_t>(input.size() - at, 1 + (random >> 16) % 24);
        note(decoder->Push(input.substr(at, piece)));
        at += piece;
        if ((random >> 8) % 5 == 0) {
            note(decoder->Flush());
        }
    }
    note(decoder->Flush());
    if (seen != input) {
        std::fprintf(stderr, "%zu bytes reported of %zu\n", seen.size(), input.size());
        std::abort();
    }
    if (decoder->NextTimeout()) {
        std::fprintf(stderr, "bytes kept after the timeout\n");
        std::abort();
    }
    return 0;
}
