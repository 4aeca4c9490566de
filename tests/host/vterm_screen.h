// A libvterm terminal for the host tests: feeds it bytes, reads back what a real terminal
// would show (characters, colours, attributes, cursor).
#pragma once

#include <vterm.h>

#include <string>
#include <string_view>

#include "host/cp437.h"

namespace kestrelon::testing {

struct ShownCell {
    std::string text;  // UTF-8, a blank for an empty cell
    VTermColor foreground;
    VTermColor background;
    VTermScreenCellAttrs attrs;
};

class VtermScreen {
  public:
    VtermScreen(int rows = 25, int columns = 80) : vterm_(vterm_new(rows, columns)) {
        vterm_set_utf8(vterm_, 1);
        vterm_output_set_callback(vterm_, &VtermScreen::Output, this);
        screen_ = vterm_obtain_screen(vterm_);
        callbacks_.settermprop = &VtermScreen::SetTermProp;
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
    }
    ~VtermScreen() { vterm_free(vterm_); }
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    void Feed(std::string_view bytes) {
        vterm_input_write(vterm_, bytes.data(), bytes.size());
        vterm_screen_flush_damage(screen_);
    }

    ShownCell Cell(int row, int column) const {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        ShownCell shown{{}, cell.fg, cell.bg, cell.attrs};
        if (cell.chars[0] == 0) {
            shown.text = " ";
        }
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
            AppendUtf8(shown.text, cell.chars[i]);
        }
        return shown;
    }

    // One row's characters, `length` cells from `column`.
    std::string Text(int row, int column, int length) const {
        std::string text;
        for (int i = 0; i < length; ++i) {
            text += Cell(row, column + i).text;
        }
        return text;
    }

    VTermPos Cursor() const {
        VTermPos position{};
        vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
        return position;
    }
    // What the terminal answers to a question (DECRQM, DECRQSS, a status report).
    std::string Ask(std::string_view question) {
        answers_.clear();
        Feed(question);
        return answers_;
    }

    bool CursorVisible() const { return cursorVisible_; }
    bool AlternateScreen() const { return alternateScreen_; }

  private:
    static void Output(const char* bytes, size_t length, void* user) {
        static_cast<VtermScreen*>(user)->answers_.append(bytes, length);
    }
    static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
        auto* self = static_cast<VtermScreen*>(user);
        if (prop == VTERM_PROP_CURSORVISIBLE) {
            self->cursorVisible_ = value->boolean != 0;
        } else if (prop == VTERM_PROP_ALTSCREEN) {
            self->alternateScreen_ = value->boolean != 0;
        }
        return 1;
    }

    VTerm* vterm_;
    VTermScreen* screen_;
    VTermScreenCallbacks callbacks_{};
    bool cursorVisible_ = true;
    bool alternateScreen_ = false;
    std::string answers_;
};

}  // namespace kestrelon::testing
