// The shadow over libvterm 0.1.4. Its screen layer needs the alternate screen enabled (or a
// full-screen program overwrites the shell's screen underneath), damage merged by scroll and
// flushed after each write, and an output callback (or the answers to the child's queries are
// lost). The right half of a wide character is a continuation cell that is never painted.
#include "host/vterm_shadow.h"

#include <vterm.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "host/cp437.h"

namespace kestrelon {

namespace {

// libvterm marks the right half of a wide character with this first code point.
constexpr uint32_t kContinuationCell = 0xFFFFFFFFu;

void AppendNumber(std::string& out, int value) {
    out += std::to_string(value);
}

// SGR parameters of one colour: 30-37/90-97 (or 40-47/100-107) for the 16 colours, 38;5;n
// for the rest of the palette, 38;2;r;g;b for direct colour; nothing for the default.
void AppendColour(std::string& out, const VTermColor& colour, bool background) {
    if (background ? VTERM_COLOR_IS_DEFAULT_BG(&colour) : VTERM_COLOR_IS_DEFAULT_FG(&colour)) {
        return;
    }
    const int base = background ? 40 : 30;
    if (VTERM_COLOR_IS_INDEXED(&colour)) {
        const int index = colour.indexed.idx;
        out += ';';
        if (index < 8) {
            AppendNumber(out, base + index);
        } else if (index < 16) {
            AppendNumber(out, base + 60 + index - 8);
        } else {
            AppendNumber(out, base + 8);
            out += ";5;";
            AppendNumber(out, index);
        }
        return;
    }
    out += ';';
    AppendNumber(out, base + 8);
    out += ";2;";
    AppendNumber(out, colour.rgb.red);
    out += ';';
    AppendNumber(out, colour.rgb.green);
    out += ';';
    AppendNumber(out, colour.rgb.blue);
}

// The whole SGR sequence of a cell, from a reset.
std::string CellSgr(const VTermScreenCell& cell) {
    std::string sgr = "\x1b[0";
    if (cell.attrs.bold) {
        sgr += ";1";
    }
    if (cell.attrs.italic) {
        sgr += ";3";
    }
    if (cell.attrs.underline == VTERM_UNDERLINE_DOUBLE) {
        sgr += ";21";
    } else if (cell.attrs.underline != VTERM_UNDERLINE_OFF) {
        sgr += ";4";
    }
    if (cell.attrs.blink) {
        sgr += ";5";
    }
    if (cell.attrs.reverse) {
        sgr += ";7";
    }
    if (cell.attrs.strike) {
        sgr += ";9";
    }
    AppendColour(sgr, cell.fg, false);
    std::string background;
    AppendColour(background, cell.bg, true);
    // Every attribute and two direct colours make 17 parameters, more than some terminals
    // (libvterm 0.1.4 among them) hold in one sequence: the background then comes in a second.
    constexpr long kMostParameters = 16;
    if (std::count(sgr.begin(), sgr.end(), ';') +
            std::count(background.begin(), background.end(), ';') + 1 >
        kMostParameters) {
        return sgr + "m\x1b[" + background.substr(1) + 'm';
    }
    return sgr + background + 'm';
}

// A blank with no attributes: what an erase in the default colours leaves. (A blank with a
// colour or bold is written as it is, for a terminal that keeps them.)
bool IsPlainBlank(const VTermScreenCell& cell) {
    const bool blank = cell.chars[0] == 0 || cell.chars[0] == ' ';
    return blank && CellSgr(cell) == "\x1b[0m";
}

void AppendCellText(std::string& out, const VTermScreenCell& cell) {
    if (cell.chars[0] == 0) {
        out += ' ';
        return;
    }
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
        AppendUtf8(out, static_cast<char32_t>(cell.chars[i]));
    }
}

int OnDamage(VTermRect, void*) {
    return 1;
}

}  // namespace

// Lines kept for a taller screen; held text is cut to keep as many.
constexpr size_t kScrolledOffLines = 256;

TerminalSize ModelOf(TerminalSize size) {
    constexpr int kLeastColumns = 4;
    constexpr int kLeastRows = 2;
    return TerminalSize{std::max(size.columns, kLeastColumns), std::max(size.rows, kLeastRows)};
}

struct VtermShadow::ScrolledOffLines {
    std::deque<std::vector<VTermScreenCell>> lines;
};

struct ShadowCallbacks {
    static void Output(const char* bytes, size_t length, void* user) {
        const auto* shadow = static_cast<const VtermShadow*>(user);
        if (shadow->answers_ != nullptr) {
            shadow->answers_->append(bytes, length);
        } else if (shadow->replies_) {
            shadow->replies_(std::string_view(bytes, length));
        }
    }
    static int PushLine(int columns, const VTermScreenCell* cells, void* user) {
        auto* shadow = static_cast<VtermShadow*>(user);
        auto& lines = shadow->scrolledOff_->lines;
        lines.emplace_back(cells, cells + std::max(columns, 0));
        if (lines.size() > kScrolledOffLines) {
            lines.pop_front();
        }
        return 1;
    }
    static int PopLine(int columns, VTermScreenCell* cells, void* user) {
        auto* shadow = static_cast<VtermShadow*>(user);
        auto& lines = shadow->scrolledOff_->lines;
        if (lines.empty() || columns <= 0) {
            return 0;
        }
        const std::vector<VTermScreenCell>& line = lines.back();
        const auto count = std::min(line.size(), static_cast<size_t>(columns));
        std::copy_n(line.begin(), count, cells);
        // A wide character cut in half at the new edge would leave its right half alone.
        if (count > 0 && count == static_cast<size_t>(columns) && cells[count - 1].width > 1) {
            cells[count - 1].chars[0] = ' ';
            cells[count - 1].chars[1] = 0;
            cells[count - 1].width = 1;
        }
        VTermScreenCell blank{};
        blank.width = 1;
        vterm_state_get_default_colors(vterm_obtain_state(shadow->vterm_), &blank.fg, &blank.bg);
        blank.fg.type |= VTERM_COLOR_DEFAULT_FG;
        blank.bg.type |= VTERM_COLOR_DEFAULT_BG;
        std::fill(cells + static_cast<long>(count), cells + columns, blank);
        lines.pop_back();
        return 1;
    }
    static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
        auto* shadow = static_cast<VtermShadow*>(user);
        if (prop == VTERM_PROP_CURSORVISIBLE) {
            shadow->cursorVisible_ = value->boolean != 0;
        } else if (prop == VTERM_PROP_ALTSCREEN) {
            shadow->alternateScreen_ = value->boolean != 0;
        }
        return 1;
    }
};

namespace {

const VTermScreenCallbacks kScreenCallbacks = {
    .damage = OnDamage,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = ShadowCallbacks::SetTermProp,
    .bell = nullptr,
    .resize = nullptr,
    .sb_pushline = ShadowCallbacks::PushLine,
    .sb_popline = ShadowCallbacks::PopLine,
};

// The SGR sequence that gives the terminal the child's current pen.
std::string PenSgr(VTermState* state) {
    VTermScreenCell pen{};
    VTermValue value{};
    vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &value);
    pen.attrs.bold = value.boolean != 0;
    vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &value);
    pen.attrs.underline = static_cast<unsigned>(value.number) & 3u;
    vterm_state_get_penattr(state, VTERM_ATTR_ITALIC, &value);
    pen.attrs.italic = value.boolean != 0;
    vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &value);
    pen.attrs.blink = value.boolean != 0;
    vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &value);
    pen.attrs.reverse = value.boolean != 0;
    vterm_state_get_penattr(state, VTERM_ATTR_STRIKE, &value);
    pen.attrs.strike = value.boolean != 0;
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
    pen.fg = value.color;
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
    pen.bg = value.color;
    return CellSgr(pen);
}

}  // namespace

VtermShadow::VtermShadow(TerminalSize size, ReplySink replies)
    : vterm_(vterm_new(ModelOf(size).rows, ModelOf(size).columns)),
      size_(size),
      model_(ModelOf(size)),
      replies_(std::move(replies)),
      scrolledOff_(std::make_unique<ScrolledOffLines>()),
      framer_([this](const FramedSequence& sequence) { WatchMargins(sequence); }) {
    vterm_set_utf8(vterm_, 1);
    vterm_output_set_callback(vterm_, ShadowCallbacks::Output, this);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_set_damage_merge(screen_, VTERM_DAMAGE_SCROLL);
    vterm_screen_reset(screen_, 1);
}

VtermShadow::~VtermShadow() {
    vterm_free(vterm_);
}

namespace {

// Held text beyond this is written through even without a line break, so that a stream
// without one does not grow the buffer.
constexpr size_t kHeldTextLimit = 1 << 20;
// Held text shorter than this is not looked at for a cut.
constexpr size_t kFirstHeldTextCheck = 1 << 14;
// A run of text longer than this is handed on without waiting for its end.
constexpr size_t kLongestPendingText = 1 << 16;

// The start of the text after the n-th line break from the end ("\r\n", so that the column
// is 0 there), or npos.
size_t AfterNthLastLineBreak(std::string_view text, int n) {
    size_t at = text.size();  // the line break looked for ends at or before this
    for (int found = 0; found < n;) {
        if (at < 2) {
            return std::string_view::npos;
        }
        const void* feedAt = memrchr(text.data() + 1, '\n', at - 1);
        if (feedAt == nullptr) {
            return std::string_view::npos;
        }
        const auto lineFeed = static_cast<size_t>(static_cast<const char*>(feedAt) - text.data());
        if (text[lineFeed - 1] == '\r') {
            ++found;
            at = lineFeed - 1;
        } else {
            at = lineFeed;  // a line feed alone: the search goes on before it
        }
    }
    return at + 2;
}

size_t LineFeedsIn(std::string_view text) {
    size_t count = 0;
    for (const char *at = text.data(), *end = text.data() + text.size();;) {
        at = static_cast<const char*>(memchr(at, '\n', static_cast<size_t>(end - at)));
        if (at == nullptr) {
            return count;
        }
        ++count;
        ++at;
    }
}

// Whether any of the 8 bytes in `word` is below 20h or is 7Fh.
bool HasControl(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHighBits = 0x8080808080808080u;
    const uint64_t below20 = (word - kOnes * 0x20) & ~word;
    const uint64_t deletes = word ^ (kOnes * 0x7F);
    const uint64_t isDelete = (deletes - kOnes) & ~deletes;
    return ((below20 | isDelete) & kHighBits) != 0;
}

}  // namespace

bool VtermShadow::IsPlainText(std::string_view bytes) {
    auto plain = [](std::string_view part) {
        for (const char c : part) {
            const auto byte = static_cast<unsigned char>(c);
            if ((byte >= 0x20 && byte != 0x7F) || byte == 0x00) {
                continue;
            }
            if (c != '\r' && c != '\n' && c != '\t' && c != '\b' && c != '\a') {
                return false;
            }
        }
        return true;
    };
    // Eight bytes at a time; one at a time only in a word that may hold a control.
    while (bytes.size() >= sizeof(uint64_t)) {
        uint64_t word = 0;
        std::memcpy(&word, bytes.data(), sizeof word);
        if (HasControl(word) && !plain(bytes.substr(0, sizeof word))) {
            return false;
        }
        bytes.remove_prefix(sizeof word);
    }
    return plain(bytes);
}

void VtermShadow::Write(std::string_view bytes) {
    // Plain text only where what went before ended cleanly (not inside a control string or a
    // character), so that cutting it leaves libvterm where the whole text would have.
    const bool clean = !pendingText_.empty() || framer_.HandedOnClean();
    std::string framed = std::exchange(pendingText_, {});
    const size_t run = framer_.Frame(bytes, framed);
    // The text at the end waits for what follows it: libvterm treats a run of text cut between
    // two writes differently from the whole (combining characters, the character set), so
    // each run reaches it in one piece wherever the output was cut.
    std::string tail;
    if (framed.size() - run <= kLongestPendingText) {
        tail = framed.substr(run);
        framed.resize(run);
    }
    if (!framed.empty()) {
        WriteFramed(std::move(framed), clean);
    }
    pendingText_ = std::move(tail);
}

void VtermShadow::WriteFramed(std::string framed, bool clean) {
    if (!marginsMayBeSet_ && clean && IsPlainText(framed)) {
        heldText_ += framed;
        // Once the text before its last screenful has broken the line twice as often as the
        // screen has rows, nothing from before it is left on the screen. (Not in the middle
        // of a character, though.) That is looked at again only once the held text has
        // doubled, so that a stream costs a few passes over each byte, not one per write.
        if (heldText_.size() >= heldTextCheckAt_) {
            const size_t keep = AfterNthLastLineBreak(
                heldText_, model_.rows + 1 + static_cast<int>(kScrolledOffLines));
            if (keep != std::string_view::npos && keep > 0 &&
                (keep == heldText_.size() ||
                 (static_cast<unsigned char>(heldText_[keep]) & 0xC0) != 0x80)) {
                const size_t lineFeeds = LineFeedsIn(std::string_view(heldText_).substr(0, keep));
                if (lineFeeds >= static_cast<size_t>(2 * model_.rows)) {
                    heldText_.erase(0, keep);
                    heldTextClearsScreen_ = true;
                }
            }
            heldTextCheckAt_ = std::max(kFirstHeldTextCheck, 2 * heldText_.size());
        }
        if (heldText_.size() > kHeldTextLimit) {
            Settle();
        }
        return;
    }
    Settle();
    Feed(framed);
}

void VtermShadow::Settle() const {
    if (heldTextClearsScreen_) {
        // As many line feeds as scroll every row away, each scrolling in a blank line in the
        // current pen as the text's own did; then the text from the start of its line.
        Feed(std::string(static_cast<size_t>(2 * model_.rows), '\n') + "\r");
        heldTextClearsScreen_ = false;
    }
    if (!heldText_.empty()) {
        const std::string text = std::move(heldText_);
        heldText_.clear();
        heldTextCheckAt_ = kFirstHeldTextCheck;
        Feed(text);
    }
    if (!pendingText_.empty()) {
        Feed(std::exchange(pendingText_, {}));
    }
}

void VtermShadow::Feed(std::string_view bytes) const {
    vterm_input_write(vterm_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
}

// Follows DECSTBM (CSI t;b r), DECLRMM (CSI ? 69 h/l) and RIS (ESC c). A region that is the
// whole screen, or none, counts as none.
void VtermShadow::WatchMargins(const FramedSequence& sequence) {
    modeWatch_.Take(sequence);
    if (!sequence.csi) {
        if (sequence.final == 'c' && sequence.intermediates.empty()) {
            marginsMayBeSet_ = false;
            leftRightMargins_ = false;
        }
        return;
    }
    if (!sequence.intermediates.empty()) {
        return;
    }
    if (sequence.final == 'r' && sequence.leader.empty()) {
        const std::string_view parameters = sequence.parameters;
        const size_t separator = parameters.find_first_of(";:");
        const std::string_view top = parameters.substr(0, separator);
        const std::string_view bottom =
            separator == std::string_view::npos ? "" : parameters.substr(separator + 1);
        const bool fromTop = top.empty() || top == "0" || top == "1";
        const bool toBottom =
            bottom.empty() || bottom == "0" || bottom == std::to_string(model_.rows);
        marginsMayBeSet_ = !(fromTop && toBottom);
    } else if ((sequence.final == 'h' || sequence.final == 'l') && sequence.leader == "?" &&
               sequence.parameters == "69") {
        marginsMayBeSet_ = sequence.final == 'h' || marginsMayBeSet_;
        leftRightMargins_ = sequence.final == 'h';
    }
}

void VtermShadow::Resize(TerminalSize size) {
    if (size == size_) {
        return;
    }
    Settle();
    size_ = size;
    if (ModelOf(size) == model_) {
        return;
    }
    model_ = ModelOf(size);
    vterm_set_size(vterm_, model_.rows, model_.columns);
    vterm_screen_flush_damage(screen_);
    // libvterm 0.1.4 keeps the margins of the old size (and then moves rows past the screen's
    // end) and moves the cursor up by as many rows as it scrolls away when the screen gets
    // lower, above the top if there was text below the cursor. A terminal resets its margins
    // on a resize (xterm does); the cursor goes to the nearest cell.
    VTermPos cursor{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &cursor);
    const int row = std::clamp(cursor.row, 0, model_.rows - 1);
    const int column = std::clamp(cursor.col, 0, model_.columns - 1);
    std::string reset;
    framer_.Interrupt(reset);  // what follows is not to end up in a string
    reset += "\x1b[r";
    if (leftRightMargins_) {
        reset += "\x1b[s";
    }
    Feed(reset + "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H');
    marginsMayBeSet_ = leftRightMargins_;
}

std::string VtermShadow::Ask(std::string_view question) const {
    std::string answer;
    answers_ = &answer;
    Feed(question);
    answers_ = nullptr;
    return answer;
}

TerminalModes VtermShadow::Modes() const {
    Settle();
    TerminalModes modes;
    modeWatch_.FillIn(modes);
    modes.characterSets.invoked = framer_.InvokedSet();
    modes.cursorVisible = cursorVisible_;
    // Inside a control string libvterm would take the questions for part of it.
    if (!framer_.HandedOnClean()) {
        return modes;
    }
    return AskModes([this](std::string_view question) { return Ask(question); }, modes, model_);
}

ShadowCursor VtermShadow::Cursor() const {
    Settle();
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return ShadowCursor{position.row, position.col, cursorVisible_};
}

std::string VtermShadow::RowText(int row) const {
    Settle();
    std::string text;
    size_t kept = 0;
    for (int column = 0; column < size_.columns; ++column) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        if (cell.chars[0] == kContinuationCell) {
            continue;
        }
        AppendCellText(text, cell);
        if (cell.chars[0] != 0 && cell.chars[0] != ' ') {
            kept = text.size();
        }
    }
    text.resize(kept);
    return text;
}

ShadowCell VtermShadow::CellAt(int row, int column) const {
    Settle();
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    ShadowCell shadow;
    shadow.sgr = CellSgr(cell);
    if (cell.chars[0] == kContinuationCell) {
        shadow.width = 0;
    } else {
        AppendCellText(shadow.text, cell);
        shadow.character = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
        shadow.width = cell.width == 2 ? 2 : 1;
    }
    auto colour = [this](VTermColor value, bool isDefault) {
        ShadowColour out;
        out.isDefault = isDefault;
        if (VTERM_COLOR_IS_INDEXED(&value)) {
            out.paletteIndex = value.indexed.idx;
            vterm_screen_convert_color_to_rgb(screen_, &value);
        }
        out.red = value.rgb.red;
        out.green = value.rgb.green;
        out.blue = value.rgb.blue;
        return out;
    };
    shadow.foreground = colour(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
    shadow.background = colour(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
    shadow.bold = cell.attrs.bold != 0;
    shadow.underline = cell.attrs.underline != VTERM_UNDERLINE_OFF;
    shadow.blink = cell.attrs.blink != 0;
    shadow.reverse = cell.attrs.reverse != 0;
    return shadow;
}

namespace {

// libvterm shows its cells reversed in reverse video (DECSCNM); the terminal is given the cells
// as drawn, and the mode after them.
VTermScreenCell DrawnCell(VTermScreen* screen, int row, int column, const TerminalModes& modes) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
    if (modes.reverseVideo) {
        cell.attrs.reverse = !cell.attrs.reverse;
    }
    return cell;
}

// One row, from its first column: its cells up to the last that differs from a plain blank,
// then the rest of the row erased in the default colours. lastSgr is the pen the terminal has.
void PaintRow(VTermScreen* screen, int row, int columns, const TerminalModes& modes,
              std::string& lastSgr, std::string& out) {
    out += "\x1b[";
    AppendNumber(out, row + 1);
    out += 'H';
    int end = columns;
    while (end > 0 && IsPlainBlank(DrawnCell(screen, row, end - 1, modes))) {
        --end;
    }
    for (int column = 0; column < end; ++column) {
        const VTermScreenCell cell = DrawnCell(screen, row, column, modes);
        if (cell.chars[0] == kContinuationCell) {
            continue;
        }
        std::string sgr = CellSgr(cell);
        if (sgr != lastSgr) {
            out += sgr;
            lastSgr = std::move(sgr);
        }
        AppendCellText(out, cell);
    }
    if (end < columns) {
        if (lastSgr != "\x1b[0m") {
            out += "\x1b[0m";
            lastSgr = "\x1b[0m";
        }
        out += "\x1b[K";
    }
}

// The cursor where the child had it (in origin mode its position counts from the margins'
// top-left), visible or not.
void PaintCursor(const ShadowCursor& cursor, TerminalSize size, const TerminalModes& modes,
                 std::string& out) {
    int row = std::min(cursor.row, size.rows - 1);
    int column = std::min(cursor.column, size.columns - 1);
    if (modes.origin) {
        row = std::max(0, row - std::max(0, modes.topMargin - 1));
        if (modes.leftRightMarginMode) {
            column = std::max(0, column - std::max(0, modes.leftMargin - 1));
        }
    }
    out += "\x1b[";
    AppendNumber(out, row + 1);
    out += ';';
    AppendNumber(out, column + 1);
    out += 'H';
    if (cursor.visible) {
        out += "\x1b[?25h";
    }
}

}  // namespace

std::string VtermShadow::PaintBack() const {
    Settle();
    const TerminalModes modes = Modes();
    std::string out = "\x1b[?25l\x1b[m";
    std::string lastSgr = "\x1b[0m";
    for (int row = 0; row < size_.rows; ++row) {
        PaintRow(screen_, row, size_.columns, modes, lastSgr, out);
    }
    out += RestoreModes(modes);
    // The child's pen, so that what it writes next has the colours it chose.
    const std::string pen = PenSgr(vterm_obtain_state(vterm_));
    if (pen != lastSgr) {
        out += pen;
    }
    PaintCursor(Cursor(), size_, modes, out);
    return out;
}

}  // namespace kestrelon
