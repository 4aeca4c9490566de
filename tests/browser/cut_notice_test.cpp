// The notice of a listing cut at the table's 255 entries, on row 24 in the status line's
// attribute from the reading until the next key, over real temporary directories.
#include <gtest/gtest.h>

#include <string>

#include "browser/paths.h"
#include "tests/browser/list_fixture.h"

namespace kestrelon {
namespace {

using shell_testing::ListFixture;

constexpr std::string_view kNotice =
    "Only the first 255 entries are shown - use Dir with a filespec";
constexpr std::string_view kStatusText = "Kestrelon - Press <Alt> <F10> for help";

class CutNotice : public ListFixture {
  protected:
    std::string MessageLine() {
        std::string text = Page().Text(24, 2, 77);
        text.erase(0, text.find_first_not_of(' '));
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
};

TEST_F(CutNotice, ShownWhenTheDirectoryHoldsMoreThanTheTable) {
    MakeFiles(255);
    Show();
    EXPECT_EQ(shell.entries.entryCount, 255);
    EXPECT_EQ(MessageLine(), kStatusText) << "255 entries: all of them are shown";

    pc.MakeFile(pc.driveC.Path() / "ZZZ.TXT");  // the 256th, last in directory order
    Show();
    EXPECT_EQ(shell.entries.entryCount, 255);
    EXPECT_EQ(MessageLine(), kNotice);
    EXPECT_EQ(Page().Attrs(24, 2, 77), std::string(76, 'w')) << "the status line's 70h";
}

TEST_F(CutNotice, LastsUntilTheNextKeyAndComesBackWithEveryCutReading) {
    MakeFiles(300);
    Show();
    ASSERT_EQ(MessageLine(), kNotice);
    Press(ScanNumber(KeyScan::Right));
    Browse();
    EXPECT_EQ(MessageLine(), kStatusText);
    EXPECT_EQ(shell.entries.entryCount, 255) << "nothing else of the listing changes";

    ReadDirectory(shell);
    EXPECT_EQ(MessageLine(), kNotice) << "F1 reads the same cut directory again";
    Browse();  // a key that is no move ends it too
    EXPECT_EQ(MessageLine(), kStatusText);
}

TEST_F(CutNotice, DirWithAFilespecThatNarrowsTheListHasNone) {
    MakeFiles(300);
    Show();
    struct Case {
        std::string_view answer;
        uint16_t entries;
        std::string_view line;
    };
    for (const Case& c : {Case{"F0*.TXT", 100, kStatusText}, Case{"F*.*", 255, kNotice},
                          Case{"F2*.TXT", 100, kStatusText}}) {
        shell_testing::TypeKeys(pc, "<Tab>" + std::string(c.answer) + "<Enter>");
        DirCommand(shell);
        EXPECT_EQ(shell.entries.entryCount, c.entries) << c.answer;
        EXPECT_EQ(MessageLine(), c.line) << c.answer;
    }
}

TEST_F(CutNotice, WinsOverTheLongNameUntilTheKey) {
    pc.MakeFile(pc.driveC.Path() / "aaa first entry.txt");
    MakeFiles(255);
    Show();
    EXPECT_EQ(MessageLine(), kNotice) << "seen at least once";
    Browse();
    EXPECT_EQ(MessageLine(), "aaa first entry.txt") << "then the bar's long name";
}

}  // namespace
}  // namespace kestrelon
