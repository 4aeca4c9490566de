// UTF-8 host names to code page 437: a strict UTF-8 decoder, then the glyph table's reverse.
#include "platform/dos/host_name_cp437.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "platform/code_page_437.h"

namespace kestrelon {

namespace {

// Decodes one UTF-8 character at the start of `text`: the code point and its length, or
// nothing for a byte that does not start a well-formed character (overlong forms, surrogates
// and values past U+10FFFF included).
std::optional<std::pair<char32_t, size_t>> DecodeUtf8(std::string_view text) {
    const auto lead = static_cast<uint8_t>(text[0]);
    size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        return std::pair<char32_t, size_t>{lead, 1};
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() < length) {
        return std::nullopt;
    }
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    return std::pair<char32_t, size_t>{value, length};
}

}  // namespace

Cp437Name ConvertHostName(std::string_view hostName) {
    Cp437Name out;
    out.text.reserve(hostName.size());
    while (!hostName.empty()) {
        const auto decoded = DecodeUtf8(hostName);
        if (!decoded) {
            out.text += kCodePageStandIn;
            out.standIns = true;
            hostName.remove_prefix(1);
            continue;
        }
        const auto [codePoint, length] = *decoded;
        hostName.remove_prefix(length);
        const bool control = codePoint < 0x20 || codePoint == 0x7F;
        const std::optional<uint8_t> byte =
            control || codePoint == U'\\' ? std::nullopt : UnicodeToCp437(codePoint);
        out.text += byte ? static_cast<char>(*byte) : kCodePageStandIn;
        out.standIns = out.standIns || !byte;
    }
    return out;
}

std::string HostNameToCp437(std::string_view hostName) {
    return ConvertHostName(hostName).text;
}

}  // namespace kestrelon
