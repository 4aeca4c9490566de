// The layout interpreter: a cursor over the byte stream and the three sections drawn from it.
#include "screen/layout.h"

#include <optional>

#include "screen/draw_primitives.h"
#include "screen/screen_context.h"

namespace kestrelon {
namespace {

constexpr uint8_t Value(LayoutByte byte) {
    return static_cast<uint8_t>(byte);
}

// The read position in the layout (layoutCursor); past the end every read is empty.
class LayoutCursor {
  public:
    explicit LayoutCursor(ScreenLayout layout) : layout_(layout) {}

    std::optional<uint8_t> Peek() const {
        if (next_ >= layout_.size()) {
            return std::nullopt;
        }
        return layout_[next_];
    }
    std::optional<uint8_t> Take() {
        std::optional<uint8_t> byte = Peek();
        if (byte) {
            ++next_;
        }
        return byte;
    }

  private:
    ScreenLayout layout_;
    size_t next_ = 0;
};

enum class Section : uint8_t { Ended, Stopped };

// A linear cell number, or none when it lies past the last cell of the page.
std::optional<uint16_t> CellOffset(int row, int column) {
    int cell = row * kScreenColumns + column;
    if (cell < 0 || cell >= kScreenCells) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(cell * 2);
}

void PutCharacter(ScreenContext& shell, int row, int column, uint8_t character) {
    if (auto offset = CellOffset(row, column)) {
        WriteCharacter(shell, *offset, character);
    }
}

void PutAttribute(ScreenContext& shell, int row, int column, uint8_t attribute) {
    if (auto offset = CellOffset(row, column)) {
        WriteAttribute(shell, *offset, attribute);
    }
}

bool RunsDown(uint8_t character) {
    return character >= Value(LayoutByte::VerticalFirst) &&
           character <= Value(LayoutByte::VerticalLast);
}

Section DrawRuns(ScreenContext& shell, LayoutCursor& cursor) {
    for (bool first = true;; first = false) {
        std::optional<uint8_t> character = cursor.Take();
        if (!character) {
            return Section::Stopped;
        }
        if (*character == Value(LayoutByte::SectionEnd)) {
            return Section::Ended;
        }
        if (!first && *character < Value(LayoutByte::RowSelect)) {
            return Section::Stopped;  // cannot happen in a well-formed stream: ranges lie below
        }
        std::optional<uint8_t> line = cursor.Take();
        if (!line) {
            return Section::Stopped;
        }
        bool down = RunsDown(*character);
        while (cursor.Peek() && *cursor.Peek() < Value(LayoutByte::RowSelect)) {
            uint8_t from = *cursor.Take();
            std::optional<uint8_t> to = cursor.Take();
            if (!to) {
                return Section::Stopped;
            }
            for (int at = from; at <= *to; ++at) {
                if (down) {
                    PutCharacter(shell, at, *line, *character);
                } else {
                    PutCharacter(shell, *line, at, *character);
                }
            }
        }
    }
}

// The text and attribute sections share their row selection; each range then takes either
// its characters or one attribute.
enum class RowSection : uint8_t { Texts, Attributes };

Section DrawRows(ScreenContext& shell, LayoutCursor& cursor, RowSection kind) {
    int row = 0;
    for (;;) {
        std::optional<uint8_t> byte = cursor.Take();
        if (!byte) {
            return Section::Stopped;
        }
        if (*byte == Value(LayoutByte::SectionEnd)) {
            return Section::Ended;
        }
        if (*byte >= Value(LayoutByte::RowSelect)) {
            if (*byte > Value(LayoutByte::LastRowSelect)) {
                return Section::Stopped;
            }
            row = *byte - Value(LayoutByte::RowSelect);
            continue;
        }
        uint8_t from = *byte;
        std::optional<uint8_t> to = cursor.Take();
        if (!to || *to < from) {
            return Section::Stopped;
        }
        if (kind == RowSection::Texts) {
            for (int column = from; column <= *to; ++column) {
                std::optional<uint8_t> character = cursor.Take();
                if (!character) {
                    return Section::Stopped;
                }
                PutCharacter(shell, row, column, *character);
            }
        } else {
            std::optional<uint8_t> attribute = cursor.Take();
            if (!attribute) {
                return Section::Stopped;
            }
            for (int column = from; column <= *to; ++column) {
                PutAttribute(shell, row, column, *attribute);
            }
        }
    }
}

}  // namespace

void DrawLayout(ScreenContext& shell, ScreenLayout layout) {
    VideoOff(shell);
    SetCursorPos(shell, ScreenPos{0, 0});
    for (uint16_t cell = 0; cell < kScreenCells; ++cell) {
        WriteCell(shell, static_cast<uint16_t>(cell * 2), kBlank, shell.video.attrNormal);
    }
    LayoutCursor cursor(layout);
    if (DrawRuns(shell, cursor) == Section::Ended &&
        DrawRows(shell, cursor, RowSection::Texts) == Section::Ended) {
        DrawRows(shell, cursor, RowSection::Attributes);
    }
    if (shell.draw.batchDraw != kFlagSet) {
        VideoOn(shell);
    }
}

}  // namespace kestrelon
