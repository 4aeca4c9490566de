#include "browser/list_window.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/browser/list_fixture.h"
#include "tests/support/sparse_file.h"

namespace kestrelon {
namespace {

using shell_testing::Cell;
using shell_testing::ListFixture;

DirEntry Entry(std::string_view base, std::string_view ext, uint8_t attrib = 0) {
    DirEntry entry{};
    entry.baseName.fill(' ');
    entry.extension.fill(' ');
    std::copy(base.begin(), base.end(), entry.baseName.begin());
    std::copy(ext.begin(), ext.end(), entry.extension.begin());
    entry.attrib = attrib;
    return entry;
}

uint16_t Time(unsigned hour, unsigned minute) {
    return static_cast<uint16_t>(hour << 11 | minute << 5);
}
uint16_t Date(unsigned year, unsigned month, unsigned day) {
    return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}

std::string Field(const InfoLine& line, size_t first, size_t last) {
    return std::string(line.begin() + first, line.begin() + last + 1);
}

TEST(EntryName, NameDotExtensionWithoutPaddingAndTheDotEntryAlone) {
    const struct {
        std::string_view base, ext, expected;
    } cases[] = {
        {"PROGRAM", "COM", "PROGRAM.COM"},
        {"README", "", "README"},
        {".", "", "."},
        {"A", "B", "A.B"},
        {"ABCDEFGH", "XYZ", "ABCDEFGH.XYZ"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatEntryName(Entry(c.base, c.ext)), c.expected) << c.base;
    }
}

TEST(EntryInfoLine, TwelveHourTimeWithABlankBeforeOneDigitHours) {
    const struct {
        unsigned hour, minute;
        std::string_view expected;
    } cases[] = {
        {0, 5, " 0:05 am"},   {9, 7, " 9:07 am"},  {11, 59, "11:59 am"},
        {12, 30, "12:30 pm"}, {13, 0, " 1:00 pm"}, {23, 59, "11:59 pm"},
    };
    for (const auto& c : cases) {
        DirEntry entry = Entry("A", "");
        entry.fileTime = Time(c.hour, c.minute);
        EXPECT_EQ(Field(BuildEntryInfoLine(entry), 42, 49), c.expected) << c.hour;
    }
}

TEST(EntryInfoLine, MonthNamesDayAndYearAndBlanksForAMonthOutsideTheTable) {
    const std::array<std::string_view, 12> months = {
        "January  ", "February ", "March    ", "April    ", "May      ", "June     ",
        "July     ", "August   ", "September", "October  ", "November ", "December "};
    for (unsigned month = 1; month <= 12; ++month) {
        DirEntry entry = Entry("A", "");
        entry.fileDate = Date(2024, month, 3);
        EXPECT_EQ(Field(BuildEntryInfoLine(entry), 19, 36),
                  std::string(months[month - 1]) + "  3, 2024");
    }
    for (unsigned month : {0u, 13u, 15u}) {
        DirEntry entry = Entry("A", "");
        entry.fileDate = Date(1980, month, 31);
        EXPECT_EQ(Field(BuildEntryInfoLine(entry), 19, 36), "          31, 1980") << month;
    }
    DirEntry last = Entry("A", "");
    last.fileDate = Date(2107, 12, 31);
    EXPECT_EQ(Field(BuildEntryInfoLine(last), 19, 36), "December  31, 2107");
}

TEST(EntryInfoLine, AttributeLettersAndTheSizeRightAlignedOnIndex72) {
    DirEntry hidden = Entry("SECRET", "TXT", 0x23);
    hidden.fileSize = 655'360'000;  // the first size a 16-bit quotient cannot hold
    InfoLine line = BuildEntryInfoLine(hidden);
    EXPECT_EQ(Field(line, 55, 60), "PHsvdA");
    EXPECT_EQ(Field(line, 61, 72), "   655360000");
    EXPECT_EQ(Field(line, 0, 18), " SECRET.TXT" + std::string(8, ' '));

    DirEntry directory = Entry("DOS", "", 0x10);
    line = BuildEntryInfoLine(directory);
    EXPECT_EQ(Field(line, 55, 60), "phsvDa");
    EXPECT_EQ(Field(line, 61, 73), "           0 ");

    DirEntry huge = Entry("BIG", "", 0x00);
    huge.fileSize = 4'294'967'295u;
    EXPECT_EQ(Field(BuildEntryInfoLine(huge), 61, 72), "  4294967295");
}

TEST(EntryInfoLine, RealSizesPastFourGibibytesWholeWhereTheyFitElseScaled) {
    const struct {
        uint64_t size;
        std::string_view expected;  // indices 61 to 72
    } cases[] = {
        {4'294'967'296u, "  4294967296"},   {5ull << 30, "  5368709120"},
        {99'999'999'999u, " 99999999999"},  // 11 digits: a blank stays after the letters
        {100'000'000'000u, "   97656250K"}, {UINT64_MAX, "   16777215T"},
    };
    for (const auto& c : cases) {
        DirEntry entry = Entry("BIG", "", 0x20);
        entry.fileSize = 0xFFFFFFFF;
        const InfoLine line = BuildEntryInfoLine(entry, c.size);
        EXPECT_EQ(Field(line, 61, 72), c.expected) << c.size;
        EXPECT_EQ(Field(line, 55, 60), "phsvdA") << c.size;
    }
}

class ListWindow : public ListFixture {};

TEST_F(ListWindow, TheInformationLineShowsTheRealSizeOfAFileOfFiveGibibytes) {
    if (const auto refused =
            testing_support::MakeSparseFile(pc.driveC.Path() / "BIG.BIN", 5ull << 30)) {
        GTEST_SKIP() << *refused;
    }
    Show();
    EXPECT_EQ(shell.entries.entryOrder[0]->fileSize, 0xFFFFFFFFu) << "the entry's 32 bits";
    EXPECT_EQ(Page().Text(2, 3, 11), " BIG.BIN ");
    EXPECT_EQ(Page().Text(2, 58, 76), "phsvdA  5368709120 ");
}

// Rows of the list area as text, columns 3 to 76.
TEST_F(ListWindow, FirstPageShowsEntriesInCellsWithTheirColoursAndTheBarOnTheFirst) {
    std::filesystem::create_directory(pc.driveC.Path() / "tools");
    pc.MakeFile(pc.driveC.Path() / "readme.txt", "12345");
    pc.MakeFile(pc.driveC.Path() / "a.com", "1");
    Show();
    auto page = Page();
    // Name order: A.COM, README.TXT, TOOLS; 3 entries spread 1, 1, 1, 0, 0.
    EXPECT_EQ(page.Text(4, 2, 62), "│ A        COM │ README   TXT │ TOOLS        │              │");
    const std::string cell = std::string(14, 'b');
    EXPECT_EQ(page.Attrs(4, 2, 62), "b" + std::string(14, 'w') + "b" + cell + "b" +
                                        std::string(14, 'y') + "b" + cell + "b");
    EXPECT_EQ(page.Text(5, 3, 16), std::string(14, ' '));
    // The date and time come from the host file; name, letters and size do not.
    EXPECT_EQ(page.Text(2, 3, 21), " A.COM             ");
    EXPECT_EQ(page.Text(2, 58, 76), "phsvdA           1 ");
    EXPECT_EQ(page.Attrs(2, 3, 76), std::string(74, 'B'));
    EXPECT_EQ(std::string(shell.list.currentName.data()), "A.COM");
    EXPECT_EQ(shell.list.currentEntry, shell.entries.entryOrder[0]);

    Press(ScanNumber(KeyScan::End));
    Browse();
    EXPECT_EQ(Cursor(), (Cell{2, 0}));
    EXPECT_EQ(page.Attrs(4, 33, 46), std::string(14, 'F')) << "a directory's bar is F0h";
    EXPECT_EQ(page.Attrs(4, 3, 16), std::string(14, 'b')) << "the old cell gets its colour back";
}

TEST_F(ListWindow, MonochromeSetColoursDirectoriesBrightAndTheBarInTheWindowAttribute) {
    std::filesystem::create_directory(pc.driveC.Path() / "tools");
    pc.MakeFile(pc.driveC.Path() / "a.com", "1");
    shell.video.monoMode = kFlagSet;
    Show();
    auto page = Page();
    EXPECT_EQ(page.Attrs(4, 3, 16), std::string(14, 'w'));
    EXPECT_EQ(page.Attrs(4, 18, 31), std::string(14, 'h'));
    EXPECT_EQ(page.Attrs(2, 3, 76), std::string(74, 'w'));
}

// Pages of 85 cells, the last one balanced over the columns.
TEST(ListPages, PagesHold85AndTheLastIsSpreadOverTheColumns) {
    const struct {
        int entries;
        uint16_t page;
        std::array<int, 5> perColumn;
        bool last;
    } cases[] = {
        {85, 0, {17, 17, 17, 17, 17}, true},  {86, 0, {17, 17, 17, 17, 17}, false},
        {86, 1, {1, 0, 0, 0, 0}, true},       {255, 1, {17, 17, 17, 17, 17}, false},
        {255, 2, {17, 17, 17, 17, 17}, true}, {12, 0, {3, 3, 2, 2, 2}, true},
        {3, 0, {1, 1, 1, 0, 0}, true},
    };
    for (const auto& c : cases) {
        shell_testing::DosShellPc fresh;
        Shell& s = *fresh.shell;
        for (int i = 0; i < c.entries; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%03d", i);
            fresh.MakeFile(fresh.driveC.Path() / name);
        }
        BuildSearchSpec(s);
        LoadEntries(s);
        s.list.pageIndex = c.page;
        RedrawPage(s);
        int index = c.page * 85;
        for (int column = 0; column < 5; ++column) {
            for (int row = 0; row < 17; ++row) {
                const DirEntry* expected =
                    row < c.perColumn[column] ? s.entries.entryOrder[index++] : nullptr;
                EXPECT_EQ(s.pageGrid.EntryAt(PageGrid::CellSlot(column, row)), expected)
                    << c.entries << " entries, page " << c.page << ", cell " << column << ","
                    << row;
            }
        }
        EXPECT_EQ(s.pageGrid.onLastPage == kOnLastPage, c.last) << c.entries << "/" << c.page;
        EXPECT_EQ(shell_testing::CellOf(s.list.cursorSlot), (Cell{0, 0}));
    }
}

}  // namespace
}  // namespace kestrelon
