/*
 * Checks sorting at two levels: SortEntries on a table filled by hand, without a drive or a
 * screen, and the Sort command with typed keys over a real directory. A sort rearranges the
 * pointers in entryOrder while the records in entryTable stay where the reading put them, so a
 * record's index tells its place in directory order. Key and direction are kept in shell.sort and
 * also apply to later readings until they are changed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/marks.h"
#include "browser/sort_settings.h"
#include "tests/browser/list_fixture.h"

namespace kestrelon {
namespace {

using shell_testing::ListFixture;
using shell_testing::OutOfKeys;

// One record in short form. Base and extension are written without padding, and the numbers can be
// left out where the key does not use them.
struct Row {
    std::string_view base;
    std::string_view ext;
    uint32_t size = 0;
    uint16_t date = 0;
    uint16_t time = 0;
};

// A table filled in directory order (record i at element i), as a reading leaves it.
class SortEntriesTest : public ::testing::Test {
  protected:
    // Base and extension must fit their fields, since std::copy checks no bounds.
    void Fill(const std::vector<Row>& rows) {
        EntryTable& table = shell.entries;
        table.entryCount = static_cast<uint16_t>(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            DirEntry& entry = table.entryTable[i];
            // The blanks are part of the comparison, and they also clear letters left by an
            // earlier Fill in the same test.
            entry.baseName.fill(' ');
            entry.extension.fill(' ');
            std::copy(rows[i].base.begin(), rows[i].base.end(), entry.baseName.begin());
            std::copy(rows[i].ext.begin(), rows[i].ext.end(), entry.extension.begin());
            entry.fileSize = rows[i].size;
            entry.fileDate = rows[i].date;
            entry.fileTime = rows[i].time;
            table.entryOrder[i] = &entry;
        }
        // The order ends with a null pointer after the last entry, so entryOrder needs one element
        // more than there are rows.
        table.entryOrder[rows.size()] = nullptr;
    }
    // Record numbers in display order.
    std::vector<int> Order() const {
        std::vector<int> order;
        for (int i = 0; i < shell.entries.entryCount; ++i) {
            // The pointers lead into entryTable, so subtracting its first address gives the
            // record's index.
            order.push_back(
                static_cast<int>(shell.entries.entryOrder[i] - &shell.entries.entryTable[0]));
        }
        return order;
    }
    // The two choices are given just the settings; the entries move when SortEntries runs.
    void SortBy(SortKeyChoice key, SortOrderChoice order) {
        ChooseSortKey(shell.sort, key);
        ChooseSortOrder(shell.sort, order);
        SortEntries(shell);
    }

    // Has to be declared before the shell, which is built on it.
    Machine machine;
    Shell shell{machine, 0x9000};
};

// A blank, 20h, sorts before $ (24h), the dot (2Eh), digits and letters. So A padded with blanks
// comes before AB, and AB with a blank extension before AB.C.
TEST_F(SortEntriesTest, NamesCompareBlankPaddedSoShorterNamesAndBlankExtensionsComeFirst) {
    Fill({{"AB", "C"}, {"AB", ""}, {"B", ""}, {"A", ""}, {".", ""}, {"$X", ""}, {"1", ""}});
    SortBy(SortKeyChoice::FileName, SortOrderChoice::Ascending);
    // $X, ".", 1, A, AB, AB.C, B
    EXPECT_EQ(Order(), (std::vector<int>{5, 4, 6, 3, 1, 0, 2}));
    // No two names are equal here, so descending is the exact reverse.
    SortBy(SortKeyChoice::FileName, SortOrderChoice::Descending);
    EXPECT_EQ(Order(), (std::vector<int>{2, 0, 1, 3, 6, 4, 5}));
    EXPECT_EQ(shell.entries.entryOrder[7], nullptr) << "the terminator is never moved";
}

// Ascending gives the DOC records 1 and 3, then the TXT records 0, 2 and 4. Descending swaps the
// two groups but keeps the order inside them, so it is not the ascending result read backwards.
TEST_F(SortEntriesTest, EqualKeysKeepDirectoryOrderInBothDirections) {
    Fill({{"ONE", "TXT"}, {"TWO", "DOC"}, {"THREE", "TXT"}, {"FOUR", "DOC"}, {"FIVE", "TXT"}});
    SortBy(SortKeyChoice::Extension, SortOrderChoice::Ascending);
    EXPECT_EQ(Order(), (std::vector<int>{1, 3, 0, 2, 4}));
    // Filled again so that the descending sort also starts from directory order.
    Fill({{"ONE", "TXT"}, {"TWO", "DOC"}, {"THREE", "TXT"}, {"FOUR", "DOC"}, {"FIVE", "TXT"}});
    SortBy(SortKeyChoice::Extension, SortOrderChoice::Descending);
    EXPECT_EQ(Order(), (std::vector<int>{0, 2, 4, 1, 3}));
}

TEST_F(SortEntriesTest, SizeComparesTheHighWordFirstAndDatesTheirTimes) {
    // As high and low words, 70,000 is 1 and 4,464, the same low word as the last record, and
    // 65,536 is 1 and 0. A comparison that began with the low word would put 65,536 first.
    Fill({{"A", "", 65'536}, {"B", "", 70'000}, {"C", "", 65'535}, {"D", "", 4'464}});
    SortBy(SortKeyChoice::Size, SortOrderChoice::Ascending);
    EXPECT_EQ(Order(), (std::vector<int>{3, 2, 0, 1}));

    const uint16_t day = 0x5863;
    const uint16_t nextDay = 0x5864;
    // C and B share a date, so their times decide. B800h has its top bit set and would come before
    // 0820h if compared as a signed number. The later date puts A last although its time is 0.
    Fill({{"A", "", 0, nextDay, 0x0000}, {"B", "", 0, day, 0xB800}, {"C", "", 0, day, 0x0820}});
    SortBy(SortKeyChoice::CreationDate, SortOrderChoice::Ascending);
    EXPECT_EQ(Order(), (std::vector<int>{2, 1, 0}));
}

TEST_F(SortEntriesTest, NothingMovesWhenSortingIsOffOrWithOneEntry) {
    Fill({{"B", ""}, {"A", ""}});
    ChooseSortKey(shell.sort, SortKeyChoice::None);
    SortEntries(shell);
    EXPECT_EQ(Order(), (std::vector<int>{0, 1}));
    Fill({{"B", ""}});
    SortBy(SortKeyChoice::FileName, SortOrderChoice::Ascending);
    EXPECT_EQ(Order(), (std::vector<int>{0}));
    // The name sort is still switched on, so this tries an empty table with sorting active: there
    // is just the terminator, and it must stay.
    Fill({});
    SortEntries(shell);
    EXPECT_EQ(shell.entries.entryOrder[0], nullptr);
}

// The Sort command over a real directory, its keys typed.
class SortCommandTest : public ListFixture {
  protected:
    // Names in display order, from the table.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int i = 0; i < shell.entries.entryCount; ++i) {
            names.push_back(FormatEntryName(*shell.entries.entryOrder[i]));
        }
        return names;
    }
    // The size of the file in bytes is its sort key for SIZE.
    void MakeSized(std::string_view name, size_t size) {
        pc.MakeFile(pc.driveC.Path() / std::string(name), std::string(size, 'x'));
    }
};

// The prompt line from column 4 to 76: texts at their columns in 1Eh ('y') on the 17h blanks
// ('b'), and the highlight in 70h ('w') from one column before the choice to one after.
struct PromptRow {
    // 73 cells for columns 4 to 76, so a screen column less 4 is the index into both strings.
    std::string text = std::string(73, ' ');
    std::string attrs = std::string(73, 'b');
    void Put(int column, std::string_view part) {
        text.replace(column - 4, part.size(), part);
        attrs.replace(column - 4, part.size(), std::string(part.size(), 'y'));
    }
    // Starts one column before the text and covers one after it: FILE NAME at 16 colours columns
    // 15 to 25. It must follow Put, which would colour the text again. The column must be at least
    // 5.
    void Paint(int column, std::string_view part, char attr) {
        attrs.replace(column - 5, part.size() + 2, std::string(part.size() + 2, attr));
    }
};

TEST_F(SortCommandTest, DialogHighlightsTheChoiceWithOneCellEachSide) {
    Show();
    // Moves the highlight from FILE NAME to EXTENSION; then the script ends with the prompt still
    // open.
    Type("<Right>");
    EXPECT_THROW(SortCommand(shell), OutOfKeys);
    PromptRow keys;
    keys.Put(4, "SORT by");
    keys.Put(16, "FILE NAME");
    keys.Put(30, "EXTENSION");
    keys.Put(44, "CREATION DATE");
    keys.Put(61, "SIZE");
    keys.Put(69, "NONE");
    keys.Paint(16, "FILE NAME", 'y');  // left behind: restored the same way, cells included
    keys.Paint(30, "EXTENSION", 'w');
    auto page = Page();
    EXPECT_EQ(page.Text(22, 4, 76), keys.text);
    EXPECT_EQ(page.Attrs(22, 4, 76), keys.attrs);

    // A second run of the command: Enter takes the highlighted key and leads to the order prompt,
    // where the script ends again.
    Type("<Enter>");
    EXPECT_THROW(SortCommand(shell), OutOfKeys);
    PromptRow order;
    order.Put(4, "SORT in ");
    order.Put(16, "ASCENDING ORDER");
    order.Put(39, "DESCENDING ORDER");
    order.Paint(16, "ASCENDING ORDER", 'w');
    EXPECT_EQ(page.Text(22, 4, 76), order.text);
    EXPECT_EQ(page.Attrs(22, 4, 76), order.attrs);
}

TEST_F(SortCommandTest, ChoosingAKeyAndOrderSortsInMemoryKeepingMarksAndThePage) {
    MakeSized("small", 1);
    MakeSized("big", 300);
    MakeSized("middle", 20);
    Show();
    PutCursor(1, 0);
    MarkEntry(shell);  // MIDDLE
    // Three Rights go from FILE NAME to SIZE. At the order prompt the letter d chooses DESCENDING
    // without an Enter.
    Type("<Right><Right><Right><Enter>d");
    SortCommand(shell);
    EXPECT_EQ(shell.sort.sortKeyChoice, SortKeyChoice::Size);
    EXPECT_EQ(shell.sort.sortOrderChoice, SortOrderChoice::Descending);
    EXPECT_EQ(Names(), (std::vector<std::string>{"BIG", "MIDDLE", "SMALL"}));
    EXPECT_EQ(shell.sort.sortOrderChoice, SortOrderChoice::Descending);
    EXPECT_EQ(shell.sort.sortKeyOffset, 2);
    // Sorting in memory keeps the mark; reading the directory again would clear it.
    EXPECT_EQ(shell.entries.markedCount, 1);
    EXPECT_EQ(Page().Text(4, 18, 31), "+MIDDLE       ");
    EXPECT_EQ(Page().Text(22, 3, 76).substr(0, 10), "  Copy  Di") << "the command bar is back";
    EXPECT_EQ(shell.video.attrNormal, 0x07);
    EXPECT_EQ(shell.video.attrWindow, 0x70);

    // Right wraps from NONE to FILE NAME; letters take a choice at once, in either case.
    Type("<Right><Right><Enter>d");
    SortCommand(shell);
    EXPECT_EQ(Names(), (std::vector<std::string>{"SMALL", "MIDDLE", "BIG"}));
    EXPECT_EQ(shell.sort.sortKeyChoice, SortKeyChoice::FileName);
    Type("<Left>s<Left><Enter>");  // SIZE, then from DESCENDING back to ASCENDING
    SortCommand(shell);
    // Ascending by size: 1, 20 and 300 bytes.
    EXPECT_EQ(Names(), (std::vector<std::string>{"SMALL", "MIDDLE", "BIG"}));
    EXPECT_EQ(shell.sort.sortOrderChoice, SortOrderChoice::Ascending);
}

TEST_F(SortCommandTest, SortingOnALaterPageKeepsThatPage) {
    MakeFiles(200);
    Show();
    // The page is set directly and then redrawn. A page holds 85 entries, so page 2 starts at
    // entry 2 * 85 = 170 and shows the last 30 of the 200.
    shell.list.pageIndex = 2;
    RedrawPage(shell);
    Type("s<Enter>");  // SIZE, then the highlighted ASCENDING ORDER
    SortCommand(shell);
    EXPECT_EQ(shell.list.pageIndex, 2);
    EXPECT_EQ(shell.list.currentEntry, shell.entries.entryOrder[170]);
    // In ascending order of size, entry 170 has 170 bytes, so the sort took place and the current
    // entry was taken from the new order.
    EXPECT_EQ(shell.list.currentEntry->fileSize, 170u);
}

TEST_F(SortCommandTest, EscAtEitherPromptChangesNothing) {
    MakeSized("b", 1);
    MakeSized("a", 2);
    Show();
    const SortSettings before = shell.sort;
    Type("<Esc>");
    SortCommand(shell);
    // The key chosen at the first prompt must not reach shell.sort before the order is chosen too.
    Type("e<Esc>");  // EXTENSION chosen, then Esc at "SORT in "
    SortCommand(shell);
    EXPECT_EQ(shell.sort, before);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Page().Text(22, 3, 12), "  Copy  Di");
}

TEST_F(SortCommandTest, NoneReadsTheDirectoryAgainInDirectoryOrder) {
    MakeSized("a", 30);
    MakeSized("b", 20);
    MakeSized("c", 10);
    Show();
    Type("s<Enter>");
    SortCommand(shell);
    // Sorted by size the list runs backwards, so the later A, B, C can come from a new reading
    // alone.
    ASSERT_EQ(Names(), (std::vector<std::string>{"C", "B", "A"}));
    MarkEntry(shell);
    // NONE needs no direction: this one key completes the command, and an order prompt would run
    // out of keys.
    Type("N");
    SortCommand(shell);
    EXPECT_EQ(shell.sort.sortEnabled, kFlagClear);
    EXPECT_EQ(shell.sort.sortKeyChoice, SortKeyChoice::None);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
    // The mark and the page go with the old table, unlike after a sort in memory.
    EXPECT_EQ(shell.entries.markedCount, 0);
    EXPECT_EQ(shell.list.pageIndex, 0);

    // Sorting stays off for every later reading until a key is chosen again.
    ReadDirectory(shell);
    // With sorting off the first pointer leads to the first record read.
    EXPECT_EQ(shell.entries.entryOrder[0], &shell.entries.entryTable[0]);
}

}  // namespace
}  // namespace kestrelon
