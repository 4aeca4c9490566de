// The modelled 80x25 text page shown on a real terminal. The renderer keeps what the
// terminal shows and sends only the difference: changed cells, with as few cursor moves and
// SGR changes as it can, then the cursor where the display controller puts it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "host/cell_style.h"

namespace kestrelon {

inline constexpr int kPageColumns = 80;
inline constexpr int kPageRows = 25;
inline constexpr int kPageCells = kPageColumns * kPageRows;
inline constexpr size_t kPageBytes = 2 * kPageCells;

enum class PageMode : uint8_t {
    Text,      // an 80x25 text mode: the page is shown
    Graphics,  // nothing in this system draws graphics: the terminal shows blank
};

// What the adapter shows at one moment, taken from video memory and the adapter's state.
struct DisplaySnapshot {
    std::array<uint8_t, kPageBytes> page{};  // character, attribute; row by row
    AdapterKind adapter = AdapterKind::Colour;
    bool displayEnabled = true;  // mode-control bit 3
    BlinkBit blink = BlinkBit::Blinks;
    PageMode mode = PageMode::Text;
    int cursorRow = 0;
    int cursorColumn = 0;
    bool cursorVisible = false;
    bool blanked = false;  // the resident screen blanking holds the screen dark
};

// Whether the 6845 draws a cursor for these cursor start and end registers: not when the
// start register's cursor-off bit (20h) is set, nor when the start line lies below the end.
bool CrtcCursorVisible(uint8_t cursorStart, uint8_t cursorEnd);

struct TerminalSize {
    int columns = kPageColumns;
    int rows = kPageRows;

    bool operator==(const TerminalSize&) const = default;
};

// The notice shown while the terminal cannot hold the page.
std::string TooSmallMessage(TerminalSize size);

struct PageBackdrop;

class TerminalRenderer {
  public:
    explicit TerminalRenderer(ColourSupport colours) : colours_(colours) {}

    // While set, a cell whose bytes are the backdrop's is drawn as the backdrop's exact cell
    // (the child's own colours and characters under the pop-up). The backdrop must outlive its
    // use; null ends it.
    void SetBackdrop(const PageBackdrop* backdrop) { backdrop_ = backdrop; }

    // The bytes that bring the terminal from what it shows to this frame.
    std::string Render(const DisplaySnapshot& display, TerminalSize size);

    // Clears the terminal and draws the whole frame (after a resize, or when something
    // else may have written to the terminal).
    std::string Repaint(const DisplaySnapshot& display, TerminalSize size);

    // Draws the whole frame at the top-left over whatever the terminal shows, leaving the
    // rest of the terminal as it is (a pop-up over another program's screen).
    std::string DrawOver(const DisplaySnapshot& display, TerminalSize size);

  private:
    enum class Shows : uint8_t { Unknown, Page, Blank, SizeMessage };
    enum class CursorState : uint8_t { Hidden, Shown };

    struct Position {
        int row = 0;
        int column = 0;  // kPageColumns: after the last column (the terminal may wrap next)

        bool operator==(const Position&) const = default;
    };

    void ClearToBlank(std::string& out);
    void DrawChanges(std::string& out, const DisplaySnapshot& display);
    // The backdrop's exact cell at `index` if the page shows it there (a wide character only
    // when both its cells do); how many cells it covers, 0 when it is not drawn so.
    int BackdropWidth(const DisplaySnapshot& display, int index) const;
    void DrawBackdropCell(std::string& out, int index, int width);
    void MoveTo(std::string& out, Position target);
    std::string MoveSequence(Position target) const;
    void PlaceCursor(std::string& out, const DisplaySnapshot& display);
    void ShowCursor(std::string& out, CursorState state);

    // The frame the shown cells were last drawn from.
    struct DrawnPage {
        std::array<uint8_t, kPageBytes> page;
        AdapterKind adapter;
        BlinkBit blink;
    };

    ColourSupport colours_;
    Shows shows_ = Shows::Unknown;
    TerminalSize messageSize_{};
    std::array<TerminalCell, kPageCells> shown_{};
    std::optional<DrawnPage> drawn_;
    std::optional<CellStyle> style_;
    std::optional<Position> cursor_;
    std::optional<CursorState> cursorState_;
    const PageBackdrop* backdrop_ = nullptr;
    std::optional<std::string> backdropPen_;  // the last backdrop SGR sent, while style_ is unknown
};

}  // namespace kestrelon
