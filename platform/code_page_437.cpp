// The glyph table of code page 437 and its reverse.
#include "platform/code_page_437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kestrelon {

namespace {

// 00h-1Fh: the character ROM's symbols (00h is blank, as the adapter shows it).
constexpr std::array<char32_t, 32> kControlGlyphs = {
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
};

// 80h-FFh: accented letters, box drawing, blocks, Greek and mathematical signs.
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

using GlyphPair = std::pair<char32_t, uint8_t>;

// Every byte but 00h (a second blank) with its glyph, sorted by code point.
std::array<GlyphPair, 255> BuildReverseTable() {
    std::array<GlyphPair, 255> table{};
    for (size_t i = 1; i < 256; ++i) {
        table[i - 1] = {Cp437ToUnicode(static_cast<uint8_t>(i)), static_cast<uint8_t>(i)};
    }
    std::sort(table.begin(), table.end());
    return table;
}

}  // namespace

char32_t Cp437ToUnicode(uint8_t character) {
    if (character < 0x20) {
        return kControlGlyphs[character];
    }
    if (character == 0x7F) {
        return U'\u2302';  // a house
    }
    if (character >= 0x80) {
        return kHighGlyphs[character - 0x80];
    }
    return static_cast<char32_t>(character);
}

std::optional<uint8_t> UnicodeToCp437(char32_t codePoint) {
    if (codePoint >= 0x20 && codePoint < 0x7F) {
        return static_cast<uint8_t>(codePoint);
    }
    static const std::array<GlyphPair, 255> kReverse = BuildReverseTable();
    const auto found = std::lower_bound(kReverse.begin(), kReverse.end(), GlyphPair{codePoint, 0});
    if (found != kReverse.end() && found->first == codePoint) {
        return found->second;
    }
    return std::nullopt;
}

}  // namespace kestrelon
