// The shadow of the child's screen: a libvterm terminal fed with everything the child writes,
// so that the real terminal can be painted back to what the child showed after the shell was
// drawn over it (as a multiplexer redraws a pane from its grid).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/mode_watch.h"
#include "host/shadow_framer.h"
#include "host/terminal_modes.h"
#include "host/terminal_renderer.h"

struct VTerm;
struct VTermScreen;

namespace kestrelon {

struct ShadowCursor {
    int row = 0;
    int column = 0;
    bool visible = true;

    bool operator==(const ShadowCursor&) const = default;
};

// One colour of a shadow cell: the terminal's default, one of the 256 palette entries, or
// direct colour; `red`, `green` and `blue` hold its value in every case but the default.
struct ShadowColour {
    bool isDefault = true;
    int paletteIndex = -1;  // 0-255, or -1 for direct colour
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

// One cell of the shadow as the child drew it.
struct ShadowCell {
    std::string text;  // UTF-8; a blank for an empty cell, empty for a wide character's right half
    char32_t character = U' ';  // the first code point of `text`
    int width = 1;              // 2 for a wide character, 0 for its right half
    std::string sgr;            // the SGR sequence, from a reset, that gives the cell its look
    ShadowColour foreground;
    ShadowColour background;
    bool bold = false;
    bool underline = false;
    bool blink = false;
    bool reverse = false;
};

class VtermShadow {
  public:
    // Where the terminal's answers to the child's queries go (device attributes, cursor
    // position reports): back to the child, or nowhere.
    using ReplySink = std::function<void(std::string_view)>;

    VtermShadow(TerminalSize size, ReplySink replies);
    VtermShadow(const VtermShadow&) = delete;
    VtermShadow& operator=(const VtermShadow&) = delete;
    ~VtermShadow();

    // The child's output, as the real terminal receives it.
    void Write(std::string_view bytes);
    void Resize(TerminalSize size);

    TerminalSize Size() const { return size_; }
    ShadowCursor Cursor() const;
    bool AlternateScreen() const {
        Settle();
        return alternateScreen_;
    }

    // One cell; row and column within Size().
    ShadowCell CellAt(int row, int column) const;

    // The characters of one row, UTF-8, with trailing blanks dropped (wide characters once).
    std::string RowText(int row) const;

    // The modes the child's screen is in (margins, origin, insert, character sets, keys).
    TerminalModes Modes() const;

    // The bytes that bring a terminal of this size in the renderer's modes, whatever it shows,
    // to the shadow's screen: every row with its characters, colours and attributes, then the
    // child's modes, its pen and the cursor where the child had it, visible or not.
    std::string PaintBack() const;

  private:
    friend struct ShadowCallbacks;

    // Plain text (no escape sequences, no controls that change the terminal's state) is held
    // back and cut to its last lines once it has scrolled the whole screen away: a stream
    // such as `cat` of a large file then costs the shadow a few screens, not every line's
    // scroll. Everything that reads the shadow settles it first.
    void Settle() const;
    void WriteFramed(std::string framed, bool clean);
    void Feed(std::string_view bytes) const;
    // libvterm's answer to a question of ours, which the child's replies never see.
    std::string Ask(std::string_view question) const;
    void WatchMargins(const FramedSequence& sequence);
    static bool IsPlainText(std::string_view bytes);

    VTerm* vterm_;
    VTermScreen* screen_;
    TerminalSize size_;
    // The size libvterm models: at least 4 columns and 2 rows, as libvterm 0.1.4 writes past
    // a row too narrow for a wide character.
    TerminalSize model_;
    ReplySink replies_;
    mutable std::string* answers_ = nullptr;  // where libvterm's output goes while it is asked
    // Lines scrolled off the top of the normal screen, the latest last, for a taller screen to
    // take back (a terminal keeps them as its saved lines).
    struct ScrolledOffLines;
    std::unique_ptr<ScrolledOffLines> scrolledOff_;
    bool cursorVisible_ = true;
    bool alternateScreen_ = false;

    mutable std::string heldText_;
    mutable std::string pendingText_;  // the run of text the last write ended with
    mutable bool heldTextClearsScreen_ = false;
    mutable size_t heldTextCheckAt_ = 0;  // the held text's size at which a cut is looked for
    // A scroll region or left and right margins may be in force: text then scrolls only part
    // of the screen, and nothing is held back.
    bool marginsMayBeSet_ = false;
    bool leftRightMargins_ = false;  // DECLRMM is set: CSI s sets the left and right margins
    ModeWatch modeWatch_;
    ShadowFramer framer_;
};

}  // namespace kestrelon
