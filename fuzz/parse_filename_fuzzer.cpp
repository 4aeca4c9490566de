// DOS function 29h's parser on any bytes and options: it never reads past the text, and what it
// reports consumed lies within the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/dos/parse_filename.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const uint8_t options = data[0];
    const uint8_t validDrives = data[1];  // a bit for each of the drives A to H
    std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    kestrelon::FcbBytes before{};
    before.fill(' ');
    kestrelon::ParsedFileName result =
        kestrelon::ParseFileName(text, options, before, [&](uint8_t drive) {
            return drive >= 1 && drive <= 8 && (validDrives >> (drive - 1)) & 1;
        });
    if (result.consumed > text.size()) {
        std::abort();
    }
    return 0;
}
