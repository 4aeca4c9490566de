// The terminal renderer on random video memory and adapter state, frame after frame, each
// drawn by Render, Repaint or DrawOver for a terminal of random size and colour support. It
// never crashes, and a terminal fed its output (libvterm) shows, wherever the page fits, each
// plain cell (attribute 07h) as the adapter draws its character.
#include <vterm.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/cp437.h"
#include "host/terminal_renderer.h"

namespace {

using kestrelon::DisplaySnapshot;
using kestrelon::TerminalSize;

struct Terminal {
    explicit Terminal(TerminalSize size) : vterm(vterm_new(size.rows, size.columns)) {
        vterm_set_utf8(vterm, 1);
        screen = vterm_obtain_screen(vterm);
        vterm_screen_reset(screen, 1);
    }
    ~Terminal() { vterm_free(vterm); }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void Feed(const std::string& bytes) {
        vterm_input_write(vterm, bytes.data(), bytes.size());
        vterm_screen_flush_damage(screen);
    }
    std::string Text(int row, int column) const {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
        std::string text;
        if (cell.chars[0] == 0) {
            return " ";
        }
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
            kestrelon::AppendUtf8(text, cell.chars[i]);
        }
        return text;
    }

    VTerm* vterm;
    VTermScreen* screen;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kHeader = 3;
    if (size < kHeader) {
        return 0;
    }
    const TerminalSize terminal{40 + data[0] % 100, 10 + data[1] % 40};
    const auto colours = static_cast<kestrelon::ColourSupport>(data[2] % 3);
    kestrelon::TerminalRenderer renderer(colours);
    Terminal shown(terminal);
    DisplaySnapshot display;
    // Each frame: a drawing call and state byte, a cursor, then changes to video memory
    // (offset, value pairs) until the frame's length byte runs out.
    size_t at = kHeader;
    while (at + 5 <= size) {
        const uint8_t how = data[at];
        const uint8_t state = data[at + 1];
        display.cursorRow = data[at + 2] % 30;
        display.cursorColumn = data[at + 3] % 90;
        size_t changes = data[at + 4];
        at += 5;
        display.adapter =
            (state & 1) != 0 ? kestrelon::AdapterKind::Monochrome : kestrelon::AdapterKind::Colour;
        display.blink = (state & 2) != 0 ? kestrelon::BlinkBit::BrightensBackground
                                         : kestrelon::BlinkBit::Blinks;
        display.displayEnabled = (state & 4) == 0;
        display.mode = (state & 8) != 0 ? kestrelon::PageMode::Graphics : kestrelon::PageMode::Text;
        display.cursorVisible = (state & 16) != 0;
        display.blanked = (state & 32) != 0;
        for (; changes > 0 && at + 3 <= size; --changes, at += 3) {
            const size_t offset = (data[at] << 8 | data[at + 1]) % kestrelon::kPageBytes;
            display.page[offset] = data[at + 2];
        }
        switch (how % 3) {
            case 0:
                shown.Feed(renderer.Render(display, terminal));
                break;
            case 1:
                shown.Feed(renderer.Repaint(display, terminal));
                break;
            default:
                shown.Feed(renderer.DrawOver(display, terminal));
                break;
        }
        const bool pageShown = display.mode == kestrelon::PageMode::Text &&
                               display.displayEnabled && !display.blanked &&
                               terminal.columns >= kestrelon::kPageColumns &&
                               terminal.rows >= kestrelon::kPageRows;
        if (!pageShown) {
            continue;
        }
        for (int cell = 0; cell < kestrelon::kPageCells; ++cell) {
            if (display.page[2 * cell + 1] != 0x07) {
                continue;
            }
            std::string want;
            kestrelon::AppendCp437Glyph(want, display.page[2 * cell]);
            if (want == "\xc2\xa0") {
                want = " ";  // NBSP, which some renderings draw as a blank
            }
            std::string got =
                shown.Text(cell / kestrelon::kPageColumns, cell % kestrelon::kPageColumns);
            if (got == "\xc2\xa0") {
                got = " ";
            }
            if (got != want) {
                std::fprintf(stderr, "cell %d shows %s, not %s\n", cell, got.c_str(), want.c_str());
                std::abort();
            }
        }
    }
    return 0;
}
