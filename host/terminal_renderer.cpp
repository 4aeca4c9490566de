// Frame differencing for the text page: what the terminal shows is kept cell by cell, and
// a frame sends only the cells that differ from it.
#include "host/terminal_renderer.h"

#include <cstring>
#include <string_view>

#include "host/cp437.h"
#include "host/shadow_page.h"
#include "host/terminal_sequences.h"

namespace kestrelon {

namespace {

constexpr uint8_t kCursorOff = 0x20;
// What shown_ holds for a cell that shows the backdrop's exact cell: no attribute resolves to it.
constexpr TerminalCell kShowsBackdrop{0, CellStyle{0xFD, 0xFD}};
constexpr uint8_t kScanLineMask = 0x1F;

// A run of identical one-byte moves ("\b", "\n") or the counted sequence ESC [ n <final>.
std::string RepeatOrCount(int count, std::string_view single, char final) {
    std::string counted = "\x1b[" + (count == 1 ? std::string() : std::to_string(count)) + final;
    if (!single.empty() && static_cast<size_t>(count) * single.size() < counted.size()) {
        std::string repeated;
        for (int i = 0; i < count; ++i) {
            repeated += single;
        }
        return repeated;
    }
    return counted;
}

std::string VerticalMove(int rows) {
    if (rows < 0) {
        return RepeatOrCount(-rows, {}, 'A');
    }
    if (rows > 0) {
        return RepeatOrCount(rows, {}, 'B');
    }
    return {};
}

TerminalCell WantedCell(const DisplaySnapshot& display, int index, ColourSupport colours) {
    return ResolveCell(display.page[2 * index], display.page[2 * index + 1], display.adapter,
                       display.blink, colours);
}

}  // namespace

bool CrtcCursorVisible(uint8_t cursorStart, uint8_t cursorEnd) {
    if ((cursorStart & kCursorOff) != 0) {
        return false;
    }
    return (cursorStart & kScanLineMask) <= (cursorEnd & kScanLineMask);
}

std::string TooSmallMessage(TerminalSize size) {
    return "Kestrelon needs a terminal of at least 80x25 (now " + std::to_string(size.columns) +
           "x" + std::to_string(size.rows) + ")";
}

std::string TerminalRenderer::Render(const DisplaySnapshot& display, TerminalSize size) {
    std::string out;
    if (size.columns < kPageColumns || size.rows < kPageRows) {
        if (shows_ != Shows::SizeMessage || messageSize_ != size) {
            ClearToBlank(out);
            ShowCursor(out, CursorState::Hidden);
            out += TooSmallMessage(size);
            shows_ = Shows::SizeMessage;
            messageSize_ = size;
            cursor_.reset();
        }
        return out;
    }
    if (shows_ == Shows::Unknown || shows_ == Shows::SizeMessage) {
        ClearToBlank(out);
    }
    if (display.blanked || !display.displayEnabled || display.mode == PageMode::Graphics) {
        if (shows_ != Shows::Blank) {
            ClearToBlank(out);
        }
        ShowCursor(out, CursorState::Hidden);
        return out;
    }
    DrawChanges(out, display);
    shows_ = Shows::Page;
    PlaceCursor(out, display);
    return out;
}

std::string TerminalRenderer::Repaint(const DisplaySnapshot& display, TerminalSize size) {
    shows_ = Shows::Unknown;
    cursorState_.reset();
    return Render(display, size);
}

std::string TerminalRenderer::DrawOver(const DisplaySnapshot& display, TerminalSize size) {
    if (size.columns < kPageColumns || size.rows < kPageRows) {
        return Repaint(display, size);
    }
    // Nothing is known of what the page's cells show: a look no attribute resolves to makes
    // every cell differ.
    shown_.fill(TerminalCell{0, CellStyle{0xFE, 0xFE}});
    drawn_.reset();
    style_.reset();
    backdropPen_.reset();
    cursor_.reset();
    cursorState_.reset();
    shows_ = Shows::Page;
    return Render(display, size);
}

void TerminalRenderer::ClearToBlank(std::string& out) {
    out += kResetAttributes;
    out += kHomeAndClear;
    shown_.fill(TerminalCell{});
    drawn_.reset();
    style_ = CellStyle{};
    backdropPen_.reset();
    cursor_ = Position{0, 0};
    shows_ = Shows::Blank;
}

void TerminalRenderer::DrawChanges(std::string& out, const DisplaySnapshot& display) {
    // Cells whose bytes are as in the last frame drawn, under the same rules, show as they
    // are; only the others are resolved and compared.
    const bool sameRules =
        drawn_ && drawn_->adapter == display.adapter && drawn_->blink == display.blink;
    if (sameRules && drawn_->page == display.page) {
        return;  // the frame of a wait in which nothing was drawn: every cell as it shows
    }
    auto unchanged = [&](int index) {
        return sameRules && drawn_->page[2 * index] == display.page[2 * index] &&
               drawn_->page[2 * index + 1] == display.page[2 * index + 1];
    };
    for (int index = 0; index < kPageCells; ++index) {
        // A row whose bytes are all as drawn, with no backdrop to pair cells, is passed at once.
        if (sameRules && backdrop_ == nullptr && index % kPageColumns == 0 &&
            std::memcmp(drawn_->page.data() + 2 * index, display.page.data() + 2 * index,
                        2 * kPageColumns) == 0) {
            index += kPageColumns - 1;
            continue;
        }
        // A wide backdrop character spans two cells: a change of either redraws both.
        const bool pairChanged =
            backdrop_ != nullptr &&
            ((index + 1 < kPageCells && backdrop_->cells[index].width == 2 &&
              !unchanged(index + 1)) ||
             (index > 0 && backdrop_->cells[index].width == 0 && !unchanged(index - 1)));
        if (unchanged(index) && !pairChanged) {
            continue;
        }
        if (const int width = BackdropWidth(display, index); width > 0) {
            if (shown_[index] != kShowsBackdrop ||
                (width == 2 && shown_[index + 1] != kShowsBackdrop) || pairChanged) {
                DrawBackdropCell(out, index, width);
            }
            index += width - 1;
            continue;
        }
        const TerminalCell wanted = WantedCell(display, index, colours_);
        if (wanted == shown_[index] && !pairChanged) {
            continue;
        }
        MoveTo(out, Position{index / kPageColumns, index % kPageColumns});
        AppendStyleChange(out, style_, wanted.style, colours_);
        style_ = wanted.style;
        backdropPen_.reset();
        AppendCp437Glyph(out, wanted.character);
        shown_[index] = wanted;
        cursor_->column += 1;
    }
    drawn_ = DrawnPage{display.page, display.adapter, display.blink};
}

int TerminalRenderer::BackdropWidth(const DisplaySnapshot& display, int index) const {
    if (backdrop_ == nullptr) {
        return 0;
    }
    auto same = [&](int i) {
        return display.page[2 * i] == backdrop_->page[2 * i] &&
               display.page[2 * i + 1] == backdrop_->page[2 * i + 1];
    };
    const int width = backdrop_->cells[index].width;
    if (width == 1) {
        return same(index) ? 1 : 0;
    }
    if (width == 2) {
        return index % kPageColumns + 1 < kPageColumns && same(index) && same(index + 1) ? 2 : 0;
    }
    return 0;  // a right half alone is drawn from the page
}

void TerminalRenderer::DrawBackdropCell(std::string& out, int index, int width) {
    const PageBackdrop::Exact& exact = backdrop_->cells[index];
    MoveTo(out, Position{index / kPageColumns, index % kPageColumns});
    if (style_ || backdropPen_ != exact.sgr) {
        out += exact.sgr;
        backdropPen_ = exact.sgr;
        style_.reset();
    }
    out += exact.text;
    for (int i = 0; i < width; ++i) {
        shown_[index + i] = kShowsBackdrop;
    }
    cursor_->column += width;
}

void TerminalRenderer::MoveTo(std::string& out, Position target) {
    if (cursor_ && *cursor_ == target) {
        return;
    }
    std::string move = MoveSequence(target);
    // Across a short run of unchanged cells on the same row, writing them again may be
    // shorter than moving over them; it is only right while they already have the style.
    if (cursor_ && style_ && cursor_->row == target.row && cursor_->column < target.column) {
        std::string rewrite;
        const int rowStart = target.row * kPageColumns;
        for (int column = cursor_->column; column < target.column; ++column) {
            const TerminalCell& cell = shown_[rowStart + column];
            if (cell.style != *style_ || rewrite.size() >= move.size()) {
                rewrite.clear();
                break;
            }
            AppendCp437Glyph(rewrite, cell.character);
        }
        if (!rewrite.empty() && rewrite.size() < move.size()) {
            move = std::move(rewrite);
        }
    }
    out += move;
    cursor_ = target;
}

std::string TerminalRenderer::MoveSequence(Position target) const {
    std::string best = "\x1b[";
    if (target.row != 0 || target.column != 0) {
        best += std::to_string(target.row + 1);
        if (target.column != 0) {
            best += ';' + std::to_string(target.column + 1);
        }
    }
    best += 'H';
    if (!cursor_) {
        return best;
    }
    const int rows = target.row - cursor_->row;
    auto consider = [&best](std::string candidate) {
        if (candidate.size() < best.size()) {
            best = std::move(candidate);
        }
    };

    // From the start of the line: CR, then down by line feeds (which also work where the
    // terminal turns LF into CR LF) or any vertical move, then right.
    std::string fromLineStart = "\r";
    if (rows > 0) {
        fromLineStart += RepeatOrCount(rows, "\n", 'B');
    } else {
        fromLineStart += VerticalMove(rows);
    }
    if (target.column > 0) {
        fromLineStart += RepeatOrCount(target.column, {}, 'C');
    }
    consider(std::move(fromLineStart));

    // Relative to the cursor; not from after the last column, where terminals differ.
    if (cursor_->column < kPageColumns) {
        std::string relative = VerticalMove(rows);
        const int columns = target.column - cursor_->column;
        if (columns > 0) {
            relative += RepeatOrCount(columns, {}, 'C');
        } else if (columns < 0) {
            relative += RepeatOrCount(-columns, "\b", 'D');
        }
        consider(std::move(relative));
    }
    return best;
}

void TerminalRenderer::PlaceCursor(std::string& out, const DisplaySnapshot& display) {
    const bool onPage = display.cursorRow >= 0 && display.cursorRow < kPageRows &&
                        display.cursorColumn >= 0 && display.cursorColumn < kPageColumns;
    if (!display.cursorVisible || !onPage) {
        ShowCursor(out, CursorState::Hidden);
        return;
    }
    MoveTo(out, Position{display.cursorRow, display.cursorColumn});
    ShowCursor(out, CursorState::Shown);
}

void TerminalRenderer::ShowCursor(std::string& out, CursorState state) {
    if (cursorState_ == state) {
        return;
    }
    out += state == CursorState::Shown ? kShowCursor : kHideCursor;
    cursorState_ = state;
}

}  // namespace kestrelon
