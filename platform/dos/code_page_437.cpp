// UTF-8 host names to code page 437: a strict UTF-8 decoder and the reverse of the adapter's
// glyph table (00h-1Fh and 7Fh-FFh; 20h-7Eh are ASCII).
#include "platform/dos/code_page_437.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace kestrelon {

namespace {

// The glyphs of 01h-1Fh (00h draws as a blank and is never a name's character).
constexpr std::array<char32_t, 32> kLowGlyphs = {
    0,    U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
};

// The glyphs of 80h-FFh.
constexpr std::array<char32_t, 128> kHighGlyphs = {
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç',      U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä',
    U'Å', U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û',      U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥',
    U'₧', U'ƒ', U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ',      U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼',
    U'¡', U'«', U'»', U'░', U'▒', U'▓', U'│', U'┤',      U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗',
    U'╝', U'╜', U'╛', U'┐', U'└', U'┴', U'┬', U'├',      U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩',
    U'╦', U'╠', U'═', U'╬', U'╧', U'╨', U'╤', U'╥',      U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘',
    U'┌', U'█', U'▄', U'▌', U'▐', U'▀', U'α', U'ß',      U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ',
    U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩', U'≡',      U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈',
    U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

constexpr char32_t kHouseGlyph = U'⌂';  // 7Fh

using GlyphPair = std::pair<char32_t, uint8_t>;

// Every glyph outside ASCII with its byte, sorted by code point for a binary search.
std::array<GlyphPair, 31 + 1 + 128> BuildReverseTable() {
    std::array<GlyphPair, 31 + 1 + 128> table{};
    size_t next = 0;
    for (size_t i = 1; i < kLowGlyphs.size(); ++i) {
        table[next++] = {kLowGlyphs[i], static_cast<uint8_t>(i)};
    }
    table[next++] = {kHouseGlyph, 0x7F};
    for (size_t i = 0; i < kHighGlyphs.size(); ++i) {
        table[next++] = {kHighGlyphs[i], static_cast<uint8_t>(0x80 + i)};
    }
    std::sort(table.begin(), table.end());
    return table;
}

std::optional<uint8_t> Cp437Of(char32_t codePoint) {
    if (codePoint >= 0x20 && codePoint < 0x7F) {
        return static_cast<uint8_t>(codePoint);
    }
    static const auto kReverse = BuildReverseTable();
    const auto found = std::lower_bound(kReverse.begin(), kReverse.end(), GlyphPair{codePoint, 0});
    if (found != kReverse.end() && found->first == codePoint) {
        return found->second;
    }
    return std::nullopt;
}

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

std::string HostNameToCp437(std::string_view hostName) {
    std::string out;
    out.reserve(hostName.size());
    while (!hostName.empty()) {
        const auto decoded = DecodeUtf8(hostName);
        if (!decoded) {
            out += kCodePageStandIn;
            hostName.remove_prefix(1);
            continue;
        }
        const auto [codePoint, length] = *decoded;
        hostName.remove_prefix(length);
        const bool control = codePoint < 0x20 || codePoint == 0x7F;
        const std::optional<uint8_t> byte =
            control || codePoint == U'\\' ? std::nullopt : Cp437Of(codePoint);
        out += byte ? static_cast<char>(*byte) : kCodePageStandIn;
    }
    return out;
}

}  // namespace kestrelon
