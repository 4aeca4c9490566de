// The command tail on any bytes: the switches read from it, and the tail taken from a PSP
// whose length byte and text are both the input's. Reading stays within the tail's 127 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/memory.h"
#include "resident/parse_switches.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kestrelon::Settings settings;
    kestrelon::ParseSwitches(text, settings);

    static kestrelon::Memory memory;
    constexpr uint16_t kPsp = 0x1000;
    const kestrelon::FarPtr tail{kPsp, 0x80};
    for (uint16_t i = 0; i < 0x80; ++i) {
        memory.Write8(tail + i, i < size ? data[i] : 0x0D);
    }
    std::string storage;
    const std::string_view read = kestrelon::CommandTailAt(memory, kPsp, storage);
    if (read.size() > 127) {
        std::abort();
    }
    kestrelon::ParseSwitches(read, settings);
    return 0;
}
