#include "commands/list_command.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/browser/list_fixture.h"

namespace kestrelon {
namespace {

using shell_testing::ListFixture;
using shell_testing::OutOfKeys;

std::array<std::string, kListRows> LinesOf(std::string_view bytes) {
    ListText text;
    text.Feed(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    return text.Lines();
}

TEST(ListText, LineEndsTabsLongLinesAndControlBytes) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;  // the first rows; the rest are empty
    };
    const std::string long200 = std::string(200, 'a');
    const Case cases[] = {
        {"CR LF, LF and a lone CR", "one\r\ntwo\nthree\rfour", {"one", "two", "three", "four"}},
        {"empty lines", "a\n\n\nb", {"a", "", "", "b"}},
        {"tabs to multiples of 8",
         "\tx\nab\tc\n1234567\t8",
         {"        x", "ab      c", "1234567 8"}},
        {"a 200-character line is cut at 80", long200 + "\nnext", {std::string(80, 'a'), "next"}},
        {"a tab past column 80", std::string(78, 'b') + "\t\tz", {std::string(78, 'b')}},
        {"Ctrl+Z ends the text",
         "before\x1A"
         "after\nmore",
         {"before"}},
        {"control and high bytes kept",
         std::string("\x01\x1B\x7F\xFE\xFF", 5),
         {std::string("\x01\x1B\x7F\xFE\xFF", 5)}},
        {"blanks lead an indented line", "    indented", {"    indented"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lines = LinesOf(c.bytes);
        for (size_t row = 0; row < kListRows; ++row) {
            EXPECT_EQ(lines[row], row < c.lines.size() ? c.lines[row] : "") << row;
        }
    }
}

TEST(ListText, StopsAfterTwentyThreeLines) {
    ListText text;
    std::string bytes;
    for (int i = 0; i < 30; ++i) {
        bytes += "line " + std::to_string(i) + "\n";
    }
    EXPECT_FALSE(
        text.Feed(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
    EXPECT_EQ(text.Lines()[22], "line 22");
}

class ListCommandTest : public ListFixture {
  protected:
    void Type(std::string_view script) { shell_testing::TypeKeys(pc, script); }
    // L with the name typed; the page is left up when the keys run out.
    void ListUntilOutOfKeys(std::string_view name) {
        Show();
        Type("<Tab>");
        Type(name);
        Type("<Enter>");
        EXPECT_THROW(ListCommand(shell), OutOfKeys);
    }
};

TEST_F(ListCommandTest, PageWithBarsTabsAndALongLine) {
    pc.MakeFile(pc.driveC.Path() / "NOTES.TXT",
                "first\tline\r\n" + std::string(200, 'w') + "\r\n  indented\r\n");
    ListUntilOutOfKeys("notes.txt");
    auto page = Page();
    EXPECT_EQ(page.Text(0), " C:\\" + std::string(76, ' '));
    EXPECT_EQ(page.Text(1), "first   line" + std::string(68, ' '));
    EXPECT_EQ(page.Text(2), std::string(80, 'w'));
    EXPECT_EQ(page.Text(3, 0, 9), "  indented");
    EXPECT_EQ(page.Text(4), std::string(80, ' '));
    EXPECT_EQ(page.Text(24),
              " LISTing notes.txt" + std::string(29, ' ') + " Press any key to return to menu ");
    const screen_text::Legend legend = {{0x20, 'g'}, {0x0F, 'h'}};
    EXPECT_EQ(page.Attrs(0, 0, 79, legend), std::string(80, 'g'));
    EXPECT_EQ(page.Attrs(24, 0, 79, legend), std::string(80, 'g'));
    for (int row = 1; row <= 23; ++row) {
        EXPECT_EQ(page.Attrs(row, 0, 79, legend), std::string(80, 'h')) << row;
    }
}

TEST_F(ListCommandTest, MonochromeBarsAndText) {
    shell.video.monoMode = kFlagSet;
    shell.video.attrNormal = 0x0F;  // the text area is 07h whatever attrNormal is
    pc.MakeFile(pc.driveC.Path() / "A.TXT", "text\n");
    ListUntilOutOfKeys("A.TXT");
    auto page = Page();
    const screen_text::Legend legend = {{0x70, 'w'}, {0x07, 'n'}};
    EXPECT_EQ(page.Attrs(0, 0, 79, legend), std::string(80, 'w'));
    EXPECT_EQ(page.Attrs(24, 0, 79, legend), std::string(80, 'w'));
    for (int row = 1; row <= 23; ++row) {
        EXPECT_EQ(page.Attrs(row, 0, 79, legend), std::string(80, 'n')) << row;
    }
}

TEST_F(ListCommandTest, LongNameEndsAtColumnFortySix) {
    std::filesystem::path directory = pc.driveC.Path();
    std::string name;
    for (int i = 0; i < 4; ++i) {
        directory /= "D1234567";
        name += "D1234567\\";
    }
    std::filesystem::create_directories(directory);
    pc.MakeFile(directory / "ABCDEF.TXT", "text\n");
    name += "ABCDEF.TXT";
    ListUntilOutOfKeys(name);
    const std::string title = "LISTing " + name;
    EXPECT_EQ(Page().Text(24, 1, 46), title.substr(0, 46));
    EXPECT_EQ(Page().Text(24, 47, 79), " Press any key to return to menu ");
}

TEST_F(ListCommandTest, AnyKeyClosesThePageWithTheListBack) {
    pc.MakeFile(pc.driveC.Path() / "A.TXT", "text\n");
    pc.MakeFile(pc.driveC.Path() / "B.TXT", "more\n");
    for (const char* key : {"<Esc>", "x", "<Down>", "<Enter>"}) {
        SCOPED_TRACE(key);
        Show();
        PutCursor(1, 0);
        ShowCursorBar(shell);  // B.TXT, offered as the name
        const uint8_t window = shell.video.attrWindow;
        Type("<Enter>");
        Type(key);
        ListCommand(shell);
        EXPECT_TRUE(pc.keyboard.Done());
        EXPECT_EQ(Cursor(), (shell_testing::Cell{1, 0}));
        EXPECT_EQ(shell.video.attrWindow, window);
        EXPECT_EQ(Page().Text(2, 3, 8), " B.TXT");
        EXPECT_EQ(Page().Text(22, 5, 8), "Copy");
    }
}

// As in View: a device's name is no file to list, and a host file of that name is not reached.
TEST_F(ListCommandTest, DeviceNamesAreReportedAsNotFound) {
    pc.MakeFile(pc.driveC.Path() / "NUL", "a host file");
    for (const char* name : {"CON", "PRN", "NUL", "prn.txt", "COM1"}) {
        SCOPED_TRACE(name);
        ListUntilOutOfKeys(name);
        EXPECT_EQ(Page().Text(24, 16, 63), "File not found - Press any key to return to menu");
        EXPECT_EQ(Page().Text(1, 2, 6), "╒═C:\\") << "the list, no page";
    }
}

TEST_F(ListCommandTest, MissingFileIsReportedWithoutAPage) {
    Show();
    Type("<Tab>NOSUCH.TXT<Enter>x");
    ListCommand(shell);
    EXPECT_EQ(Tones(), 1u) << "the long tone of the report";
    EXPECT_EQ(Page().Text(22, 5, 8), "Copy");
}

}  // namespace
}  // namespace kestrelon
