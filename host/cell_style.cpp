// Attribute bytes to terminal styles, and styles to SGR sequences.
#include "host/cell_style.h"

#include <array>
#include <cstring>
#include <string_view>

namespace kestrelon {

namespace {

struct Rgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// The colour adapter's 16 colours, by colour number (bit 0 blue, 1 green, 2 red, 3 bright).
constexpr std::array<Rgb, 16> kCgaPalette = {{
    {0x00, 0x00, 0x00},  // 0 black
    {0x00, 0x00, 0xAA},  // 1 blue
    {0x00, 0xAA, 0x00},  // 2 green
    {0x00, 0xAA, 0xAA},  // 3 cyan
    {0xAA, 0x00, 0x00},  // 4 red
    {0xAA, 0x00, 0xAA},  // 5 magenta
    {0xAA, 0x55, 0x00},  // 6 brown
    {0xAA, 0xAA, 0xAA},  // 7 light grey
    {0x55, 0x55, 0x55},  // 8 dark grey
    {0x55, 0x55, 0xFF},  // 9 light blue
    {0x55, 0xFF, 0x55},  // A light green
    {0x55, 0xFF, 0xFF},  // B light cyan
    {0xFF, 0x55, 0x55},  // C light red
    {0xFF, 0x55, 0xFF},  // D light magenta
    {0xFF, 0xFF, 0x55},  // E yellow
    {0xFF, 0xFF, 0xFF},  // F white
}};

// ANSI numbers its colours red = 1, blue = 4; the adapter the other way round.
constexpr std::array<int, 8> kCgaToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// Perceived brightness (ITU-R BT.601 weights, times 1000).
int Luminance(uint8_t colour) {
    const Rgb& rgb = kCgaPalette[colour];
    return 299 * rgb.red + 587 * rgb.green + 114 * rgb.blue;
}

enum class Layer : uint8_t { Foreground, Background };

void AppendColour(std::string& params, uint8_t colour, Layer layer, ColourSupport colours) {
    if (!params.empty()) {
        params += ';';
    }
    const bool foreground = layer == Layer::Foreground;
    if (colour == kDefaultColour) {
        params += foreground ? "39" : "49";
        return;
    }
    if (colours == ColourSupport::Direct) {
        const Rgb& rgb = kCgaPalette[colour];
        params += foreground ? "38;2;" : "48;2;";
        params += std::to_string(rgb.red) + ';' + std::to_string(rgb.green) + ';' +
                  std::to_string(rgb.blue);
        return;
    }
    const int base = (foreground ? 30 : 40) + (colour >= 8 ? 60 : 0);
    params += std::to_string(base + kCgaToAnsi[colour & 7]);
}

void AppendParam(std::string& params, std::string_view param) {
    if (!params.empty()) {
        params += ';';
    }
    params += param;
}

// The parameters that turn each differing feature of `from` into that of `to`.
std::string ChangeParams(const CellStyle& from, const CellStyle& to, ColourSupport colours) {
    std::string params;
    if (from.bold != to.bold) {
        AppendParam(params, to.bold ? "1" : "22");
    }
    if (from.underline != to.underline) {
        AppendParam(params, to.underline ? "4" : "24");
    }
    if (from.blink != to.blink) {
        AppendParam(params, to.blink ? "5" : "25");
    }
    if (from.reverse != to.reverse) {
        AppendParam(params, to.reverse ? "7" : "27");
    }
    if (from.foreground != to.foreground) {
        AppendColour(params, to.foreground, Layer::Foreground, colours);
    }
    if (from.background != to.background) {
        AppendColour(params, to.background, Layer::Background, colours);
    }
    return params;
}

}  // namespace

ColourSupport DetectColourSupport(const char* colorTerm, const char* noColor) {
    if (noColor != nullptr && noColor[0] != '\0') {
        return ColourSupport::None;
    }
    if (colorTerm != nullptr &&
        (std::strcmp(colorTerm, "truecolor") == 0 || std::strcmp(colorTerm, "24bit") == 0)) {
        return ColourSupport::Direct;
    }
    return ColourSupport::Ansi16;
}

TerminalCell ResolveCell(uint8_t character, uint8_t attribute, AdapterKind adapter, BlinkBit blink,
                         ColourSupport colours) {
    TerminalCell cell{character, {}};
    CellStyle& style = cell.style;
    const bool bit7 = (attribute & 0x80) != 0;
    style.blink = bit7 && blink == BlinkBit::Blinks;

    if (adapter == AdapterKind::Monochrome) {
        // The monochrome adapter decodes the foreground and background bits as a whole:
        // 000/000 shows nothing, 111 behind 000 is reverse video, foreground 001 underlines.
        const uint8_t pattern = attribute & 0x77;
        if (pattern == 0x00) {
            return TerminalCell{' ', {}};
        }
        style.reverse = pattern == 0x70;
        style.underline = (attribute & 0x07) == 0x01;
        style.bold = (attribute & 0x08) != 0;
        return cell;
    }

    const uint8_t foreground = attribute & 0x0F;
    uint8_t background = (attribute >> 4) & 0x07;
    if (bit7 && blink == BlinkBit::BrightensBackground) {
        background |= 0x08;
    }
    if (colours == ColourSupport::None) {
        // Without colours a light background behind a darker foreground (the selection
        // bars) still has to stand out: show it reversed.
        style.bold = (foreground & 0x08) != 0;
        style.reverse = Luminance(background) > Luminance(foreground);
        return cell;
    }
    style.foreground = foreground;
    style.background = background;
    return cell;
}

void AppendStyleChange(std::string& out, const std::optional<CellStyle>& from, const CellStyle& to,
                       ColourSupport colours) {
    if (from && *from == to) {
        return;
    }
    // A reset followed by the features of `to`, or the changed features alone: the shorter.
    // A reset alone is the empty parameter list.
    const std::string afterReset = ChangeParams(CellStyle{}, to, colours);
    std::string params = afterReset.empty() ? std::string() : "0;" + afterReset;
    if (from) {
        std::string changes = ChangeParams(*from, to, colours);
        if (changes.size() <= params.size()) {
            params = std::move(changes);
        }
    }
    out += "\x1b[";
    out += params;
    out += 'm';
}

}  // namespace kestrelon
