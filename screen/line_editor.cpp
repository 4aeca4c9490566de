// The line editor: overwrite-and-cut editing of a zero-terminated buffer in a field of fixed
// width whose visible window scrolls one character at a time. The full-field test is "cursor
// at or past the limit", so a text that already fills the field can never grow past it.
#include "screen/line_editor.h"

#include <algorithm>

#include "screen/draw_primitives.h"
#include "screen/screen_context.h"
#include "screen/tones.h"

namespace kestrelon {
namespace {

constexpr uint8_t kFirstTypable = 0x21;
constexpr uint8_t kLastTypable = 0x7E;

enum class EditStep : uint8_t { Continue, End, Cancel };

class LineEditor {
  public:
    LineEditor(ScreenContext& shell, std::span<char> buffer, ScreenPos pos, uint8_t width,
               uint8_t maxLength, CharacterFilter filter, CursorStart start)
        : shell_(shell), buffer_(buffer), pos_(pos), width_(width) {
        // The buffer holds its terminator: it bounds the limit whatever the caller asks.
        size_t room = buffer.empty() ? 0 : buffer.size() - 1;
        maxLength_ = static_cast<uint8_t>(std::min<size_t>(maxLength, room));
        if (!buffer_.empty()) {
            buffer_[room] = '\0';
        }
        state_.filter = filter;
        state_.start = start;
        state_.visibleEnd = width;
    }

    FieldResult Run() {
        SetCursorVisible(shell_, CursorVisibility::Shown);
        if (state_.start == CursorStart::AtEnd) {
            while (CharAtCursor() != '\0') {
                MoveRight();
            }
        }
        FieldResult result;
        for (;;) {
            Show();
            Key key = GetKey(shell_);
            EditStep step = Dispatch(key);
            if (step != EditStep::Continue) {
                if (step == EditStep::Cancel) {
                    Empty();
                }
                result.key = key;
                result.length = static_cast<uint8_t>(TextLength());
                break;
            }
        }
        SetCursorVisible(shell_, CursorVisibility::Hidden);
        return result;
    }

  private:
    EditStep Dispatch(Key key) {
        if (IsCursorKey(key, KeyScan::Left)) {
            MoveLeft();
        } else if (IsCursorKey(key, KeyScan::Right)) {
            MoveRight();
        } else if (IsCursorKey(key, KeyScan::Down) || IsCursorKey(key, KeyScan::Up)) {
            return EditStep::Cancel;
        } else if (HasScan(key, KeyScan::Backspace)) {
            Backspace();
        } else if (key.Ascii() >= kFirstTypable && key.Ascii() <= kLastTypable) {
            Type(static_cast<char>(key.Ascii()));
        } else if (HasAscii(key, KeyAscii::Enter) || HasAscii(key, KeyAscii::Space) ||
                   key == KeyOf(KeyWord::Tab) || key == KeyOf(KeyWord::ShiftTab)) {
            return EditStep::End;
        } else if (HasScan(key, KeyScan::Esc)) {
            return EditStep::Cancel;
        }
        return EditStep::Continue;
    }

    char CharAtCursor() const {
        return state_.cursorIndex < buffer_.size() ? buffer_[state_.cursorIndex] : '\0';
    }

    size_t TextLength() const {
        return std::find(buffer_.begin(), buffer_.end(), '\0') - buffer_.begin();
    }

    void Empty() {
        if (!buffer_.empty()) {
            buffer_[0] = '\0';
        }
    }

    void MoveLeft() {
        if (state_.cursorIndex == 0) {
            return;
        }
        --state_.cursorIndex;
        if (state_.cursorIndex < state_.firstVisible) {
            --state_.firstVisible;
            --state_.visibleEnd;
        }
    }

    void MoveRight() {
        if (CharAtCursor() == '\0' || state_.cursorIndex == UINT8_MAX) {
            return;
        }
        ++state_.cursorIndex;
        if (state_.cursorIndex > state_.visibleEnd) {
            ++state_.firstVisible;
            ++state_.visibleEnd;
        }
    }

    void Backspace() {
        if (state_.cursorIndex == 0) {
            Empty();
            return;
        }
        buffer_[state_.cursorIndex] = '\0';
        MoveLeft();
    }

    void Type(char c) {
        bool refused = state_.filter == CharacterFilter::Digits && (c < '0' || c > '9');
        if (refused || state_.cursorIndex >= maxLength_) {
            StandardTone(shell_);
            return;
        }
        buffer_[state_.cursorIndex] = c;
        buffer_[state_.cursorIndex + 1] = '\0';
        MoveRight();
    }

    void Show() {
        WaitRetrace(shell_);
        const uint8_t attribute = shell_.video.attrCurrent;
        uint16_t offset = CellAddress(shell_, pos_);
        size_t length = TextLength();
        for (size_t i = 0; i < width_; ++i) {
            size_t index = state_.firstVisible + i;
            char c = index < length ? buffer_[index] : ' ';
            WriteCell(shell_, static_cast<uint16_t>(offset + i * 2), static_cast<uint8_t>(c),
                      attribute);
        }
        int column = pos_.column + state_.cursorIndex - state_.firstVisible;
        SetCursorPos(shell_, ScreenPos{pos_.row, static_cast<uint8_t>(column)});
    }

    ScreenContext& shell_;
    std::span<char> buffer_;
    ScreenPos pos_;
    uint8_t width_;
    uint8_t maxLength_ = 0;
    FieldState state_;
};

}  // namespace

FieldResult EditField(ScreenContext& shell, std::span<char> buffer, ScreenPos pos, uint8_t width,
                      uint8_t maxLength) {
    return LineEditor(shell, buffer, pos, width, maxLength, CharacterFilter::Printable,
                      CursorStart::AtEnd)
        .Run();
}

FieldResult EditFieldFromStart(ScreenContext& shell, std::span<char> buffer, ScreenPos pos,
                               uint8_t width, uint8_t maxLength) {
    return LineEditor(shell, buffer, pos, width, maxLength, CharacterFilter::Printable,
                      CursorStart::AtStart)
        .Run();
}

FieldResult EditDigits(ScreenContext& shell, std::span<char> buffer, ScreenPos pos, uint8_t width,
                       uint8_t maxLength) {
    return LineEditor(shell, buffer, pos, width, maxLength, CharacterFilter::Digits,
                      CursorStart::AtEnd)
        .Run();
}

}  // namespace kestrelon
