#include "commands/view_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands/dos_file_reader.h"
#include "tests/browser/list_fixture.h"
#include "tests/support/sparse_file.h"

namespace kestrelon {
namespace {

using shell_testing::ListFixture;
using shell_testing::OutOfKeys;

// The bytes 0, 1, 2, ... FFh, 0, 1, ... of a file of the size.
std::string Counting(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i & 0xFF);
    }
    return bytes;
}

std::string Hex4(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

class ViewCommandTest : public ListFixture {
  protected:
    ViewCommandTest() { pc.MakeFile(pc.driveC.Path() / "OTHER.TXT", "x"); }
    void Type(std::string_view script) { shell_testing::TypeKeys(pc, script); }

    // V with the name typed, then the keys; the window is left up when the keys run out.
    void ViewUntilOutOfKeys(std::string_view name, std::initializer_list<uint8_t> scans = {}) {
        Show();
        Type("<Tab>");  // empties the prefilled name
        Type(name);
        Type("<Enter>");
        for (uint8_t scan : scans) {
            Press(scan);
        }
        EXPECT_THROW(ViewCommand(shell), OutOfKeys);
    }
    // Columns 5..8 of the 16 data rows.
    std::vector<std::string> Labels() {
        std::vector<std::string> labels;
        for (int row = 2; row <= 17; ++row) {
            labels.push_back(Page().Text(row, 5, 8));
        }
        return labels;
    }
    static std::vector<std::string> LabelsFrom(uint32_t first) {
        std::vector<std::string> labels;
        for (uint32_t i = 0; i < 16; ++i) {
            labels.push_back(Hex4(first + i * 16));
        }
        return labels;
    }
};

TEST_F(ViewCommandTest, WindowHeaderAndFirstPage) {
    std::string data = Counting(600);
    data[0] = '\x2D';
    data[1] = '\0';
    pc.MakeFile(pc.driveC.Path() / "DATA.BIN", data);
    ViewUntilOutOfKeys("data.bin");
    auto page = Page();
    EXPECT_EQ(page.Text(1, 11, 70), "0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F         ASCII");
    EXPECT_EQ(page.Attr(1, 3), 0x07);
    for (int column = 4; column <= 75; ++column) {
        EXPECT_EQ(page.Attr(1, column), 0x60) << column;
    }
    EXPECT_EQ(page.Text(0, 2, 9), "╔═C:\\═══");
    EXPECT_EQ(page.Attr(0, 2), 0x06) << "the frame";
    EXPECT_EQ(page.Attr(0, 4), 0x0F) << "the path";
    EXPECT_EQ(page.Text(18, 4, 20), "VIEWing data.bin═");
    EXPECT_EQ(Labels(), LabelsFrom(0));

    // 2Dh as "2D" and as its character; 00h as "00" and as the cell 00h.
    EXPECT_EQ(page.Text(2, 4, 34), " 0000  2D 00 02 03 04 05 06 07-");
    EXPECT_EQ(page.Char(2, 60), 0x2D);
    EXPECT_EQ(page.Char(2, 61), 0x00);
    EXPECT_EQ(page.Text(3, 11, 58), "10 11 12 13 14 15 16 17-18 19 1A 1B 1C 1D 1E 1F ");
    for (int column = 0; column < 16; ++column) {
        EXPECT_EQ(page.Char(17, 60 + column), 0xF0 + column) << "every value as its glyph";
    }
    EXPECT_EQ(page.Attrs(2, 4, 11), "??????nn") << "label in 60h, data in 07h";
    EXPECT_EQ(page.Attr(2, 5), 0x60);
    EXPECT_EQ(page.Attr(2, 75), 0x07);
}

TEST_F(ViewCommandTest, PagingLabelsTonesAndTheLastPartialPage) {
    pc.MakeFile(pc.driveC.Path() / "DATA.BIN", Counting(600));  // pages 0, 1 and 2
    ViewUntilOutOfKeys("DATA.BIN", {ScanNumber(KeyScan::PgUp)});
    EXPECT_EQ(Tones(), 1u) << "PgUp on the first page";
    EXPECT_EQ(Labels(), LabelsFrom(0));

    ViewUntilOutOfKeys("DATA.BIN", {ScanNumber(KeyScan::PgDn)});
    EXPECT_EQ(Labels(), LabelsFrom(0x100));
    EXPECT_EQ(Tones(), 1u);

    ViewUntilOutOfKeys("DATA.BIN", {ScanNumber(KeyScan::PgDn), ScanNumber(KeyScan::PgDn),
                                    ScanNumber(KeyScan::PgDn)});
    EXPECT_EQ(Tones(), 2u) << "PgDn on the last page";
    auto page = Page();
    // 600 = 2 x 256 + 88: five full rows, a row of 8 bytes, then blank rows.
    EXPECT_EQ(page.Text(2, 5, 8), "0200");
    EXPECT_EQ(page.Text(7, 4, 75), " 0250  50 51 52 53 54 55 56 57-" + std::string(24, ' ') + " " +
                                       "PQRSTUVW" + std::string(8, ' '));
    EXPECT_EQ(page.Text(8, 4, 75), std::string(72, ' ')) << "no label past the end";
    EXPECT_EQ(page.Attr(8, 5), 0x60);
}

TEST_F(ViewCommandTest, OtherKeysChangeNothing) {
    pc.MakeFile(pc.driveC.Path() / "DATA.BIN", Counting(600));
    ViewUntilOutOfKeys("DATA.BIN", {ScanNumber(KeyScan::PgDn)});
    const auto before = Page().Rect(0, 2, 18, 77);
    ViewUntilOutOfKeys("DATA.BIN", {ScanNumber(KeyScan::PgDn), ScanNumber(KeyScan::X),
                                    ScanNumber(KeyScan::Up), ScanNumber(KeyScan::Home)});
    EXPECT_EQ(Page().Rect(0, 2, 18, 77), before);
}

TEST_F(ViewCommandTest, EmptyFileShowsTheHeaderAndBlankRowsAndTonesBothWays) {
    pc.MakeFile(pc.driveC.Path() / "EMPTY.TXT", "");
    ViewUntilOutOfKeys("EMPTY.TXT", {ScanNumber(KeyScan::PgDn), ScanNumber(KeyScan::PgUp)});
    EXPECT_EQ(Tones(), 2u);
    auto page = Page();
    EXPECT_EQ(page.Text(1, 11, 11), "0");
    for (int row = 2; row <= 17; ++row) {
        EXPECT_EQ(page.Text(row, 3, 76), std::string(74, ' ')) << row;
    }
}

TEST_F(ViewCommandTest, HiddenAndReadOnlyFilesAreShown) {
    const auto path = pc.driveC.Path() / ".secret";
    pc.MakeFile(path, "hidden text");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    Show();
    PutCursor(1, 0);
    ShowCursorBar(shell);  // SECRET~1, the name of the hidden file, offered at the prompt
    Type("<Enter>");
    EXPECT_THROW(ViewCommand(shell), OutOfKeys);
    EXPECT_EQ(Page().Text(2, 60, 70), "hidden text");
}

TEST_F(ViewCommandTest, SixtyFourCharacterNameFillsTheBottomEdge) {
    std::string name;
    std::filesystem::path directory = pc.driveC.Path();
    for (int i = 0; i < 6; ++i) {
        directory /= "D1234567";
        name += "D1234567\\";
    }
    std::filesystem::create_directories(directory);
    pc.MakeFile(directory / "ABCDEF.BIN", "a");
    name += "ABCDEF.BIN";
    ASSERT_EQ(name.size(), 64u);
    ViewUntilOutOfKeys(name);
    EXPECT_EQ(Page().Text(18, 4, 75), "VIEWing " + name);
    EXPECT_EQ(Page().Text(18, 76, 77), "═╝");
}

TEST_F(ViewCommandTest, LargeFilesShowEightDigitOffsets) {
    const std::string data = Counting(1 << 20);
    pc.MakeFile(pc.driveC.Path() / "BIG.BIN", data);
    ViewUntilOutOfKeys("BIG.BIN", {ScanNumber(KeyScan::PgDn), ScanNumber(KeyScan::PgDn)});
    auto page = Page();
    EXPECT_EQ(page.Text(2, 3, 10), "00000200");
    EXPECT_EQ(page.Text(17, 3, 13), "000002F0F0 ") << "the hex area keeps its columns";
    EXPECT_EQ(page.Attr(2, 3), 0x60);
    EXPECT_EQ(page.Attr(2, 10), 0x60);
    EXPECT_EQ(page.Text(2, 11, 14), "00 0");
}

TEST_F(ViewCommandTest, PastSixtyFourKibibytesTheLastPageEndsThePaging) {
    pc.MakeFile(pc.driveC.Path() / "EDGE.BIN", Counting(0x10010));
    Show();
    Type("<Tab>EDGE.BIN<Enter>");
    for (int i = 0; i < 257; ++i) {
        Press(ScanNumber(KeyScan::PgDn));
    }
    EXPECT_THROW(ViewCommand(shell), OutOfKeys);
    EXPECT_EQ(Tones(), 1u) << "only the 257th PgDn, on page 100h";
    auto page = Page();
    EXPECT_EQ(page.Text(2, 3, 10), "00010000");
    EXPECT_EQ(page.Text(3, 3, 76), std::string(74, ' '));
}

TEST(ViewPages, TheLastPageHoldsTheLastByteThatDosCanReach) {
    const struct {
        uint64_t size;
        uint32_t lastPage;
    } cases[] = {
        {0, 0},
        {1, 0},
        {256, 0},
        {257, 1},
        {0xFFFFFFFF, 0xFFFFFF},
        {uint64_t{1} << 32, 0xFFFFFF},
        {5ull << 30, 0xFFFFFF},  // the 32-bit file pointer ends at FFFFFFFFh
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LastViewPage(c.size), c.lastPage) << c.size;
    }
}

TEST_F(ViewCommandTest, AFileOfFiveGibibytesReadsAFullLastPage) {
    const std::filesystem::path big = pc.driveC.Path() / "BIG.BIN";
    if (const auto refused = testing_support::MakeSparseFile(big, 5ull << 30)) {
        GTEST_SKIP() << *refused;
    }
    {
        std::fstream file(big, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(0xFFFFFFFF);
        file.put('Z');
    }
    Show();
    std::optional<DosFileReader> reader = DosFileReader::Open(shell, "BIG.BIN");
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->Size(), 5ull << 30) << "not FFFFFFFFh, which would end the file a byte early";
    std::array<uint8_t, kViewPageBytes> page{};
    ASSERT_EQ(reader->ReadAt(0xFFFFFF00, page), std::optional<size_t>(kViewPageBytes));
    EXPECT_EQ(page.back(), 'Z');
}

TEST_F(ViewCommandTest, MonochromeKeepsTheSchemeForBarAndOffsets) {
    shell.video.monoMode = kFlagSet;
    pc.MakeFile(pc.driveC.Path() / "DATA.BIN", "abc");
    ViewUntilOutOfKeys("DATA.BIN");
    auto page = Page();
    EXPECT_EQ(page.Attr(1, 4), 0x70);
    EXPECT_EQ(page.Attr(2, 5), 0x70);
    EXPECT_EQ(page.Attr(2, 11), 0x07);
    EXPECT_EQ(page.Attr(0, 2), 0x07) << "the frame in attrNormal";
}

TEST_F(ViewCommandTest, EscLeavesWithTheSchemeAndTheCursorEntryBack) {
    pc.MakeFile(pc.driveC.Path() / "DATA.BIN", "abc");
    Show();
    PutCursor(1, 0);
    ShowCursorBar(shell);  // OTHER.TXT, offered as the name
    const uint8_t window = shell.video.attrWindow;
    Type("<Enter><Esc>");
    ViewCommand(shell);
    EXPECT_EQ(Cursor(), (shell_testing::Cell{1, 0}));
    EXPECT_EQ(shell.video.attrWindow, window);
    EXPECT_EQ(Page().Text(22, 5, 8), "Copy");
    EXPECT_EQ(Page().Text(2, 3, 11), " OTHER.TX");
}

// A device opens by its name in any directory and with any extension, but is no file to show;
// a host file of a device's name (here NUL) is not reached by that name.
TEST_F(ViewCommandTest, DeviceNamesAreReportedAsNotFound) {
    pc.MakeFile(pc.driveC.Path() / "NUL", "a host file");
    for (const char* name : {"CON", "PRN", "NUL", "nul.txt", "C:\\LPT1", "AUX", "COM1"}) {
        SCOPED_TRACE(name);
        ViewUntilOutOfKeys(name);
        EXPECT_EQ(Page().Text(24, 16, 63), "File not found - Press any key to return to menu");
        EXPECT_NE(Page().Text(1, 11, 13), "0  ") << "no window";
    }
}

TEST_F(ViewCommandTest, MissingFileIsReportedWithoutAWindow) {
    Show();
    Type("<Tab>NOSUCH.TXT<Enter>");
    EXPECT_THROW(ViewCommand(shell), OutOfKeys);
    EXPECT_EQ(Page().Text(24, 16, 63), "File not found - Press any key to return to menu");
    EXPECT_NE(Page().Text(1, 11, 13), "0  ");
    Type("x");
    EXPECT_THROW(ViewCommand(shell), OutOfKeys);  // a key ends the report; back at the prompt
}

}  // namespace
}  // namespace kestrelon
