// A host name's way into the trash on any bytes: Path= holds only the letters, digits, "-._~",
// '/' and %XX escapes and decodes back to the name, and each numbered trash name is a host name
// that leaves room for ".trashinfo".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/dos/host_trash.h"

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string Decoded(std::string_view encoded) {
    std::string decoded;
    for (size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c != '%') {
            const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                               (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                               c == '~' || c == '/';
            if (!plain) {
                std::abort();
            }
            decoded += c;
            continue;
        }
        if (i + 2 >= encoded.size()) {
            std::abort();
        }
        const int high = HexValue(encoded[i + 1]);
        const int low = HexValue(encoded[i + 2]);
        if (high < 0 || low < 0) {
            std::abort();
        }
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (Decoded(kestrelon::host::EncodeTrashPath(bytes)) != bytes) {
        std::abort();
    }
    // A host name: 1 to 255 bytes, neither NUL nor '/'.
    if (size == 0 || size > 255 ||
        bytes.find_first_of(std::string_view("\0/", 2)) != std::string_view::npos) {
        return 0;
    }
    for (const unsigned number : {1U, 2U, 10U, 9999U, 10000U}) {
        const std::string name = kestrelon::host::TrashName(bytes, number);
        if (name.empty() || name.size() + 10 > 255 || name.find('/') != std::string::npos ||
            (number == 1 && size + 10 <= 255 && name != bytes)) {
            std::abort();
        }
    }
    return 0;
}
