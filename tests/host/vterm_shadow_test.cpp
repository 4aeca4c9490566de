// The shadow of the child's screen and its paint-back: a terminal that showed something else
// (the shell's page drawn over it) is brought back to exactly what the child had drawn.
#include "host/vterm_shadow.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/host/vterm_screen.h"

namespace kestrelon {
namespace {

using testing::VtermScreen;

// Something else on the terminal: every cell written in colour, the cursor hidden elsewhere.
std::string Scribble(TerminalSize size) {
    std::string bytes = "\x1b[?25l\x1b[1;5;44;33m";
    for (int row = 0; row < size.rows; ++row) {
        bytes += "\x1b[" + std::to_string(row + 1) + "H" + std::string(size.columns - 1, '#');
    }
    return bytes + "\x1b[3;7H";
}

// What the helper reads from the right half of a wide character, whose colours no terminal
// shows.
const std::string& ContinuationText() {
    static const std::string text = [] {
        VtermScreen screen(1, 4);
        screen.Feed("\xe6\xbc\xa2");
        return screen.Cell(0, 1).text;
    }();
    return text;
}

// Feeds `child` to the shadow and to a reference terminal, paints the shadow back onto a
// scribbled terminal and compares every cell and the cursor with the reference.
// `shown`, if given, is what the reference terminal is fed instead: the safe form of hostile
// output.
void ExpectPaintBackMatches(const std::vector<std::string>& writes, TerminalSize size,
                            const std::optional<std::string>& shown = std::nullopt) {
    VtermShadow shadow(size, nullptr);
    VtermScreen reference(size.rows, size.columns);
    for (const std::string& bytes : writes) {
        shadow.Write(bytes);
        if (!shown) {
            reference.Feed(bytes);
        }
    }
    if (shown) {
        reference.Feed(*shown);
    }

    VtermScreen painted(size.rows, size.columns);
    painted.Feed(Scribble(size));
    painted.Feed(shadow.PaintBack());

    for (int row = 0; row < size.rows; ++row) {
        for (int column = 0; column < size.columns; ++column) {
            const auto want = reference.Cell(row, column);
            const auto got = painted.Cell(row, column);
            ASSERT_EQ(got.text, want.text) << "at " << row << "," << column;
            if (want.text == ContinuationText()) {
                continue;
            }
            ASSERT_TRUE(vterm_color_is_equal(&got.foreground, &want.foreground))
                << "foreground at " << row << "," << column;
            ASSERT_TRUE(vterm_color_is_equal(&got.background, &want.background))
                << "background at " << row << "," << column;
            ASSERT_EQ(got.attrs.bold, want.attrs.bold) << row << "," << column;
            ASSERT_EQ(got.attrs.underline, want.attrs.underline) << row << "," << column;
            ASSERT_EQ(got.attrs.italic, want.attrs.italic) << row << "," << column;
            ASSERT_EQ(got.attrs.blink, want.attrs.blink) << row << "," << column;
            ASSERT_EQ(got.attrs.reverse, want.attrs.reverse) << row << "," << column;
            ASSERT_EQ(got.attrs.strike, want.attrs.strike) << row << "," << column;
        }
    }
    EXPECT_EQ(painted.Cursor().row, reference.Cursor().row);
    EXPECT_EQ(painted.Cursor().col, reference.Cursor().col);
    EXPECT_EQ(painted.CursorVisible(), reference.CursorVisible());
}

// The child's output in pieces, as a pseudo-terminal hands it over.
void ExpectPaintBackMatches(const std::string& child, TerminalSize size = {80, 25}) {
    constexpr size_t kPiece = 4096;
    std::vector<std::string> writes;
    for (size_t at = 0; at < child.size(); at += kPiece) {
        writes.push_back(child.substr(at, kPiece));
    }
    ExpectPaintBackMatches(writes, size);
}

TEST(VtermShadow, PaintBackRestoresCharactersColoursAndCursor) {
    struct Row {
        const char* what;
        std::string child;
        TerminalSize size;
    };
    const Row rows[] = {
        {"a shell session", "$ echo hello\r\nhello\r\n$ ", {80, 25}},
        {"16 colours and attributes",
         "\x1b[31mred\x1b[0m \x1b[1;92mbright\x1b[0m \x1b[4;7munder-rev\x1b[0m "
         "\x1b[3;9;5mits\x1b[m\x1b[21mdouble\x1b[m \x1b[43;30m yellow \x1b[m",
         {80, 25}},
        {"256 colours and direct colour",
         "\x1b[38;5;208morange\x1b[48;5;17m on navy\x1b[m \x1b[38;2;1;2;3;48;2;250;128;7mrgb",
         {80, 25}},
        {"coloured blanks at the end of a row", "\x1b[5;10H\x1b[41m\x1b[K\x1b[m\r\nnext", {80, 25}},
        {"wide characters and combining marks",
         "\xe6\xbc\xa2\xe5\xad\x97|e\xcc\x81|\xf0\x9f\x98\x80|",
         {80, 25}},
        {"a full screen larger than the page, cursor hidden, line drawing text",
         "\x1b[2J\x1b[H\x1b[44m" + std::string(200, 'x') + "\x1b[m\x1b[40;100H" +
             "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90 end\x1b[12;34H\x1b[?25l",
         {132, 43}},
        {"the last cell of the screen written", "\x1b[25;80HZ", {80, 25}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ExpectPaintBackMatches(row.child, row.size);
    }
}

// Many lines of text, as `cat` of a file writes them.
std::string Lines(int count, const std::string& prefix) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += prefix + std::to_string(i);
        if (i % 7 == 0) {
            text += std::string(150, 'w');  // wraps
        }
        if (i % 11 == 0) {
            text += "\tcol\t\xe6\xbc\xa2";
        }
        text += "\r\n";
    }
    return text;
}

// Every row written, then the cursor home.
std::string FullScreen(int rows) {
    std::string text;
    for (int row = 0; row < rows; ++row) {
        text += "\x1b[" + std::to_string(row + 1) + "H" + std::string(79, 'o');
    }
    return text + "\x1b[H";
}

TEST(VtermShadow, LongTextStreamsComeOutAsTheTerminalShowsThem) {
    struct Row {
        const char* what;
        std::string child;
        TerminalSize size;
    };
    const Row rows[] = {
        {"a stream after a screen with text", "$ cat file\r\n" + Lines(3000, "line "), {80, 25}},
        {"a stream in a coloured pen, ending mid-line",
         "\x1b[44;33m" + Lines(2000, "blue ") + "tail",
         {80, 25}},
        {"a stream then a cursor move and a write",
         Lines(1000, "x ") + "\x1b[3;4Hhere\x1b[K",
         {100, 40}},
        {"a stream inside a scroll region, with text above and below",
         "\x1b[1;1Htop line\x1b[25;1Hbottom line\x1b[3;20r\x1b[20;1H" + Lines(500, "in ") +
             "\x1b[r",
         {80, 25}},
        {"a stream of bare line feeds",
         std::string(200, '\n') + "after" + Lines(300, "n "),
         {80, 25}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ExpectPaintBackMatches(row.child, row.size);
    }
    // Text from the top of a full screen, mid-row, in one write: nothing of the old rows may
    // be left beside the new lines.
    SCOPED_TRACE("a stream from the top of a full screen");
    ExpectPaintBackMatches({FullScreen(25) + "\x1b[1;41H", Lines(200, "l ") + "end"}, {80, 25});
}

// Output that crashes libvterm 0.1.4 or that arrives in awkward pieces: the shadow shows its
// safe form (a long SGR as the attributes it sets, the rest of a CSI's parameters beyond 16
// dropped, C1 controls written as UTF-8 printing nothing, REP only after a character), in one
// write and cut anywhere into two.
TEST(VtermShadow, HostileOutputIsShownSafelyWhereverItIsCut) {
    struct Row {
        const char* what;
        std::string child;
        std::string shown;
    };
    std::string seq80;  // seq 1 80 through a terminal's line discipline
    for (int i = 1; i <= 80; ++i) {
        seq80 += std::to_string(i) + "\r\n";
    }
    std::string crlf8;
    for (int i = 0; i < 8; ++i) {
        crlf8 += "\r\n";
    }
    const Row rows[] = {
        {"an SGR of 17 parameters", "\x1b[0;1;3;4;5;7;9;38;2;10;20;30;48;2;40;50;60mX\x1b[m\n",
         "\x1b[0;1;3;4;5;7;9;38;2;10;20;30m\x1b[48;2;40;50;60mX\x1b[m\n"},
        {"an SGR of 18 empty parameters", "\x1b[31m\x1b[;;;;;;;;;;;;;;;;;mX", "\x1b[31m\x1b[mX"},
        {"sub-parameters in a long SGR", "\x1b[1;2;3;4;5;7;9;1;2;3;4;5;7;38:2::1:2:3;9mX",
         "\x1b[1;2;3;4;5;7;9;1;2;3;4;5;7m\x1b[38:2::1:2:3;9mX"},
        {"a cursor move of 20 parameters", "ab\x1b[;;;;;;;;;;;;;;;;;;;HX", "ab\x1b[HX"},
        {"a long CSI of huge numbers",
         "\x1b[5;5H\x1b[99999999999999999999;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1AX",
         "\x1b[5;5H\x1b[65535AX"},
        {"a C1 control written as UTF-8 in insert mode",
         "ab\x1b[4h\xc2\x9b"
         "dX",
         "ab\x1b[4hdX"},
        {"C1 controls as UTF-8 in text",
         Lines(30, "a ") + "\xc2\x9b"
                           "2J\xc2\x85z\xc2\xa0!",
         Lines(30, "a ") + "2Jz\xc2\xa0!"},
        {"REP before any character", "\x1b[b\x1b[5bX", "X"},
        {"REP after a character", "A\x1b[3b|\xe2\x94\x80\x1b[2b",
         "AAAA|\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80"},
        {"a scroll region whose CSI comes in two writes", "A\x1b[3;20rTOP\n" + seq80,
         "A\x1b[3;20rTOP\n" + seq80},
        {"controls inside an escape sequence",
         "\x1b"
         "A" +
             crlf8 + "z\x1b[1" + crlf8 + "Cy",
         "\x1b"
         "A" +
             crlf8 + "z\x1b[1" + crlf8 + "Cy"},
        {"line drawing and back to ASCII", "\x1b(0lqk\x1b(Bxyz\x1b)0\x0elqk\x0fxyz",
         "\x1b(0lqk\x1b(Bxyz\x1b)0\x0elqk\x0fxyz"},
        {"ASCII after a broken character, in the line drawing set", "\x1b(0\xe2l",
         "\xef\xbf\xbd\x1b(0l"},
        {"a combining mark after a broken CSI, on the last column",
         std::string(79, 'a') + "j\x1b[\xfc\xcc\x81", std::string(79, 'a') + "j\xcc\x81"},
        {"REP after a DCS that a CSI ends", "\x1bPd\x1b[3b\xe2\x94\x80\x1b[1b",
         "\xe2\x94\x80\xe2\x94\x80"},
        {"text after an OSC that a broken CSI ends", "\x1b]0;t\x1b[\xfcvisible",
         "\x1b]0;t\x1b[\xfcvisible"},
        {"a title string cut anywhere", "\x1b]0;title\x07" + Lines(60, "t ") + "\x1b]2;x\x1b\\end",
         "\x1b]0;title\x07" + Lines(60, "t ") + "\x1b]2;x\x1b\\end"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ExpectPaintBackMatches({row.child}, {80, 25}, row.shown);
        const size_t step = row.child.size() > 100 ? 3 : 1;
        for (size_t split = 1; split < row.child.size(); split += step) {
            SCOPED_TRACE("cut at " + std::to_string(split));
            ExpectPaintBackMatches({row.child.substr(0, split), row.child.substr(split)}, {80, 25},
                                   row.shown);
        }
    }
}

// Output cut into writes anywhere, with a resize at the same point of the stream, leaves the
// screen that one write leaves (the framer hands libvterm the same runs of text either way).
TEST(VtermShadow, AnyCutGivesTheScreenOfOneWrite) {
    struct Row {
        const char* what;
        std::string beforeResize;
        std::string afterResize;
        TerminalSize first;
        TerminalSize second;
    };
    const Row rows[] = {
        {"ASCII in the line drawing set after a broken character and a broken CSI",
         "\x1b(0\xe2\x1b[\xfcl\nl",
         "",
         {80, 25},
         {80, 25}},
        {"the same around a resize", "\x1b(0\xe2\x1b[\xfcl\n", "l", {101, 16}, {64, 58}},
        {"combining marks after a DCS string that a resize cuts",
         "\x1bP",
         std::string("\xff\t\x00\x80\xcc\x97\x97\xcc\x97\x97\xcc\x97", 12),
         {1, 40},
         {10, 28}},
        {"text on the last column and its mark after an OSC a resize cuts",
         "\x1b]0;ti",
         "tle\x07"
         "abcdefghij\xcc\x81\x1b]2;x\x1b\\k\xcc\x81",
         {80, 25},
         {10, 5}},
        {"an escape in a string a resize cuts",
         "\x1b]0;t\x1b",
         "\x1b(0qq\x1bPx\x1b\x1b\\q\xcc\x81",
         {80, 25},
         {10, 5}},
    };
    const auto screen = [](const Row& row, size_t cut) {
        const std::string child = row.beforeResize + row.afterResize;
        VtermShadow shadow(row.first, nullptr);
        size_t at = 0;
        for (const size_t end : {std::min(cut, row.beforeResize.size()), row.beforeResize.size(),
                                 std::max(cut, row.beforeResize.size()), child.size()}) {
            if (end > at) {
                shadow.Write(child.substr(at, end - at));
                at = end;
            }
            if (end == row.beforeResize.size()) {
                shadow.Resize(row.second);
            }
        }
        return shadow.PaintBack();
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string whole = screen(row, 0);
        for (size_t cut = 1; cut < row.beforeResize.size() + row.afterResize.size(); ++cut) {
            EXPECT_EQ(screen(row, cut), whole) << "cut at " << cut;
        }
    }
}

TEST(VtermShadow, FullScreenProgramKeepsTheShellScreenUnderneath) {
    const std::string shell = "$ vi notes\r\n";
    const std::string editor = "\x1b[?1049h\x1b[H\x1b[2J\x1b[34m~\x1b[m\r\n\x1b[7m notes \x1b[m";
    VtermShadow shadow({80, 25}, nullptr);
    shadow.Write(shell + editor);
    EXPECT_TRUE(shadow.AlternateScreen());
    EXPECT_EQ(shadow.RowText(0), "~");
    ExpectPaintBackMatches(shell + editor);

    shadow.Write("\x1b[?1049l");
    EXPECT_FALSE(shadow.AlternateScreen());
    EXPECT_EQ(shadow.RowText(0), "$ vi notes");
}

TEST(VtermShadow, PaintBackLeavesTheChildsPenAsItWas) {
    VtermShadow shadow({80, 25}, nullptr);
    shadow.Write("plain \x1b[1;35m");  // the child goes on writing in bold magenta
    VtermScreen painted;
    painted.Feed(Scribble({80, 25}));
    painted.Feed(shadow.PaintBack());
    painted.Feed("more");
    const auto cell = painted.Cell(0, 6);
    EXPECT_EQ(cell.text, "m");
    EXPECT_TRUE(cell.attrs.bold);
    VTermColor magenta;
    vterm_color_indexed(&magenta, 5);
    EXPECT_TRUE(vterm_color_is_equal(&cell.foreground, &magenta));
}

TEST(VtermShadow, AnswersTheChildsQueries) {
    std::vector<std::string> replies;
    VtermShadow shadow({80, 25}, [&](std::string_view reply) { replies.emplace_back(reply); });
    shadow.Write("\x1b[5;7H\x1b[6n");
    shadow.Write("\x1b[c");
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0], "\x1b[5;7R");
    EXPECT_TRUE(replies[1].starts_with("\x1b[?")) << replies[1];
}

TEST(VtermShadow, ResizeKeepsTheTextAndTheSize) {
    VtermShadow shadow({80, 25}, nullptr);
    shadow.Write("top line\r\n$ ");
    shadow.Resize({120, 40});
    EXPECT_EQ(shadow.Size(), (TerminalSize{120, 40}));
    EXPECT_EQ(shadow.RowText(0), "top line");
    shadow.Write("\x1b[40;120HX");
    EXPECT_EQ(shadow.RowText(39), std::string(119, ' ') + "X");
}

// clear; seq 1 24, then the terminal made smaller and bigger again: at the small size the
// screen shows the last rows (those above went off the top), and back at the full size the
// rows that went off come back, as a terminal that keeps its saved lines shows them.
TEST(VtermShadow, ResizeSmallerAndBackKeepsTheRowsThatWentOffTheTop) {
    std::string seq = "\x1b[H\x1b[2J";
    for (int i = 1; i <= 24; ++i) {
        seq += std::to_string(i) + "\r\n";
    }
    for (const bool throughSmall : {false, true}) {
        VtermShadow shadow({80, 25}, nullptr);
        shadow.Write(seq);
        shadow.Resize({40, 10});
        EXPECT_EQ(shadow.RowText(0), "16");
        EXPECT_EQ(shadow.RowText(8), "24");
        EXPECT_EQ(shadow.Cursor(), (ShadowCursor{9, 0, true}));
        if (throughSmall) {
            shadow.Resize({20, 5});
            shadow.Resize({60, 18});
        }
        shadow.Resize({80, 25});
        VtermScreen reference;
        reference.Feed(seq);
        ExpectPaintBackMatches({seq}, {80, 25});
        VtermScreen painted;
        painted.Feed(Scribble({80, 25}));
        painted.Feed(shadow.PaintBack());
        for (int row = 0; row < 25; ++row) {
            EXPECT_EQ(painted.Cell(row, 0).text, reference.Cell(row, 0).text) << row;
            EXPECT_EQ(painted.Cell(row, 1).text, reference.Cell(row, 1).text) << row;
        }
        EXPECT_EQ(shadow.Cursor(), (ShadowCursor{24, 0, true}));
    }
}

// ESC 7 and ESC 8 ("\x1b7" would be one hexadecimal escape).
const std::string kSaveCursor = std::string(1, '\x1b') + '7';
const std::string kRestoreCursor = std::string(1, '\x1b') + '8';

// A cursor saved on a row or column that a resize then removes comes back on the nearest cell:
// the restore leaves the screen that a cursor move there leaves (libvterm 0.1.4 restored it
// unchecked and wrote past its rows, or crashed, at the next operation).
TEST(VtermShadow, SavedCursorOffTheResizedScreenComesBackOnIt) {
    struct Row {
        const char* what;
        TerminalSize first;
        std::string saves;
        TerminalSize second;
        std::string restores;
        std::string sameAsRestore;  // what leaves the same screen
        ShadowCursor restored;
        std::string next;
    };
    const Row rows[] = {
        {"ESC 7 on a row a lower screen removes, then an erase above",
         {80, 40},
         "top\x1b[36;1H" + kSaveCursor + "saved",
         {80, 25},
         kRestoreCursor,
         "\x1b[25;1H",
         {24, 0, true},
         "\x1b[1J"},
        {"ESC 7, then a double-height line",
         {80, 25},
         "\x1b[20;1H" + kSaveCursor,
         {80, 10},
         kRestoreCursor,
         "\x1b[10;1H",
         {9, 0, true},
         "\x1b#3DH"},
        {"ESC 7 on the last row, one row fewer, then text",
         {80, 25},
         "\x1b[25;1H" + kSaveCursor,
         {80, 24},
         kRestoreCursor,
         "\x1b[24;1H",
         {23, 0, true},
         "o"},
        {"a column a narrower screen removes",
         {120, 30},
         "\x1b[5;100H" + kSaveCursor,
         {80, 30},
         kRestoreCursor,
         "\x1b[5;80H",
         {4, 79, true},
         "\x1b[1Kxy"},
        {"saved with DEC mode 1048",
         {100, 40},
         "\x1b[30;70H\x1b[?1048h",
         {60, 20},
         kRestoreCursor,
         "\x1b[20;60H",
         {19, 59, true},
         "\x1b[J\x1b[2@z"},
        {"restored with DEC mode 1048",
         {100, 40},
         "\x1b[30;70H" + kSaveCursor,
         {60, 20},
         "\x1b[?1048l",
         "\x1b[20;60H",
         {19, 59, true},
         "\x1b[J\x1b[2@z"},
        {"the pen saved with it",
         {80, 40},
         "\x1b[36;1H\x1b[1;31m" + kSaveCursor + "\x1b[3;5H\x1b[0;32mg",
         {80, 25},
         kRestoreCursor,
         "\x1b[25;1H\x1b[1;31m",
         {24, 0, true},
         "r"},
        {"DEC mode 1049, restored on leaving the alternate screen",
         {80, 40},
         "shell\x1b[36;1H\x1b[?1049hfull",
         {80, 25},
         "\x1b[?1049l",
         "\x1b[?1047l\x1b[25;1H",
         {24, 0, true},
         "\x1b[1J"},
        {"ESC 7 on the alternate screen",
         {80, 40},
         "\x1b[?1049h\x1b[40;80H" + kSaveCursor,
         {40, 10},
         kRestoreCursor,
         "\x1b[10;40H",
         {9, 39, true},
         "\x1b[1J\x1b[?1049l\x1b[1J"},
        {"the smallest screen",
         {132, 40},
         "\x1b[40;132H" + kSaveCursor,
         {4, 2},
         kRestoreCursor,
         "\x1b[2;4H",
         {1, 3, true},
         "\x1b[1J\x1b[?1049h\x1b[1J"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        VtermShadow shadow(row.first, nullptr);
        shadow.Write(row.saves);
        shadow.Resize(row.second);
        shadow.Write(row.restores);
        const ShadowCursor restored = shadow.Cursor();
        EXPECT_EQ(restored, row.restored);
        if (restored != row.restored) {
            continue;  // the next operation would write past libvterm's rows
        }
        shadow.Write(row.next);

        VtermShadow moved(row.first, nullptr);
        moved.Write(row.saves);
        moved.Resize(row.second);
        moved.Write(row.sameAsRestore + row.next);
        EXPECT_EQ(shadow.PaintBack(), moved.PaintBack());
    }

    // The saved cursor itself is kept: at a size that holds it again, it comes back where it was.
    VtermShadow shadow({80, 40}, nullptr);
    shadow.Write("\x1b[36;70H" + kSaveCursor);
    shadow.Resize({40, 10});
    shadow.Resize({80, 40});
    shadow.Write("\x1b[H" + kRestoreCursor);
    EXPECT_EQ(shadow.Cursor(), (ShadowCursor{35, 69, true}));
}

// A restore with nothing saved does what a terminal does: the cursor home (origin mode reset),
// no attributes, the default character sets; the cursor stays as visible as it was. libvterm
// 0.1.4 restored black on black without the default colours' flags, which the paint-back then
// wrote as explicit colours and left as the pen, and hid the cursor.
TEST(VtermShadow, RestoreWithNothingSavedGoesHomeInTheDefaultPen) {
    struct Row {
        const char* what;
        std::string restores;
    };
    const Row rows[] = {
        {"ESC 8", kRestoreCursor},
        {"DEC mode 1048", "\x1b[?1048l"},
        {"DEC mode 1049", "\x1b[?1049l"},
        {"DEC mode 1049 and another", "\x1b[?1049;25l"},
        {"DEC mode 1049 from the alternate screen", "\x1b[?1047h\x1b[?1049l"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        VtermShadow shadow({80, 25}, nullptr);
        shadow.Write("\x1b(0\x1b[1;33;44m\x1b[5;10r\x1b[?6h\x1b[3;3H" + row.restores);
        EXPECT_EQ(shadow.Cursor(), (ShadowCursor{0, 0, true}));
        EXPECT_FALSE(shadow.AlternateScreen());
        shadow.Write("file\x1b[2;1Hq");
        EXPECT_EQ(shadow.RowText(0), "file");
        EXPECT_EQ(shadow.RowText(1), "q");  // ASCII, not line drawing; row 2 of the screen
        const ShadowCell cell = shadow.CellAt(0, 0);
        EXPECT_TRUE(cell.foreground.isDefault);
        EXPECT_TRUE(cell.background.isDefault);
        EXPECT_FALSE(cell.bold);

        const std::string paintBack = shadow.PaintBack();
        EXPECT_EQ(paintBack.find(";38;"), std::string::npos) << paintBack;
        EXPECT_EQ(paintBack.find(";48;"), std::string::npos) << paintBack;
        VtermScreen painted;
        painted.Feed(Scribble({80, 25}));
        painted.Feed(paintBack);
        painted.Feed("more");
        const auto more = painted.Cell(1, 1);
        EXPECT_EQ(more.text, "m");
        EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&more.foreground));
        EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&more.background));
        EXPECT_TRUE(painted.CursorVisible());
    }
}

// A terminal too small for a wide character (libvterm 0.1.4 writes past the row then).
TEST(VtermShadow, TinyTerminalTakesWideCharacters) {
    for (const TerminalSize size : {TerminalSize{1, 1}, TerminalSize{2, 1}, TerminalSize{3, 2}}) {
        VtermShadow shadow(size, nullptr);
        shadow.Write(
            "\xe5\xad\x97\xa2\xe6\xac\xa2\x1b#6\xe5\xad\x97"
            "ab\xe5\xad\x97");
        shadow.Resize({1, 1});
        shadow.Write("\xe5\xad\x97");
        EXPECT_FALSE(shadow.PaintBack().empty());
    }
}

}  // namespace
}  // namespace kestrelon
