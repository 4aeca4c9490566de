#include "commands/tree_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands/tree_scan.h"
#include "platform/services/dos_calls.h"
#include "tests/browser/list_fixture.h"
#include "tests/dos/file_system_mount.h"
#include "tests/support/sparse_file.h"

namespace kestrelon {
namespace {

namespace fs = std::filesystem;
using shell_testing::ListFixture;
using shell_testing::OutOfKeys;

struct Shown {
    int indent;
    std::string name;
    uint32_t files;
    uint64_t bytes;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << s.indent << " " << s.name << " " << s.files << " " << s.bytes;
}

std::string Repeat(std::string_view text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += text;
    }
    return out;
}

class TreeCommandTest : public ListFixture {
  protected:
    void Type(std::string_view script) { shell_testing::TypeKeys(pc, script); }
    fs::path C() const { return pc.driveC.Path(); }
    std::vector<Shown> Records() const {
        std::vector<Shown> shown;
        for (const TreeRecord& r : shell.tree.treeRecords) {
            shown.push_back({r.indent, r.name.data(), r.fileCount, r.byteTotal});
        }
        return shown;
    }
    // n directories D000, D001, ... in the root.
    void MakeDirectories(int count) {
        for (int i = 0; i < count; ++i) {
            char name[12];  // room for any int the format could be handed
            std::snprintf(name, sizeof name, "D%03d", i);
            fs::create_directory(C() / name);
        }
    }
    // T, Enter at the drive prompt, then the keys; the window is left up when they run out.
    void TreeUntilOutOfKeys(std::initializer_list<uint8_t> scans = {}) {
        Show();
        Type("<Enter>");
        for (uint8_t s : scans) {
            Press(s);
        }
        EXPECT_THROW(TreeCommand(shell), OutOfKeys);
    }
    int BarRow() {
        for (int row = 3; row <= 19; ++row) {
            if (Page().Attr(row, 28) == 0x0E) {
                return row;
            }
        }
        return -1;
    }
};

TEST_F(TreeCommandTest, ScanCountsEachDirectoryAndNeverFollowsLinks) {
    fs::create_directories(C() / "DOCS" / "OLD");
    fs::create_directories(C() / "SRC");
    fs::create_directories(C() / ".cache");  // hidden: shown as its alias
    pc.MakeFile(C() / "ROOT.TXT", std::string(10, 'r'));
    pc.MakeFile(C() / "DOCS" / "A.TXT", std::string(100, 'a'));
    pc.MakeFile(C() / "DOCS" / "B.TXT", std::string(23, 'b'));
    pc.MakeFile(C() / "DOCS" / "OLD" / "C.TXT", std::string(5, 'c'));
    fs::create_directory_symlink("..", C() / "DOCS" / "OLD" / "LOOP");
    // A link to a file counts as the file the list shows; the loop is never entered.
    fs::create_symlink("../ROOT.TXT", C() / "SRC" / "LINK.TXT");
    EXPECT_EQ(ScanTree(shell, {}), ScanEnd::Complete);
    const std::vector<Shown> expected = {
        {0, "[ROOT]", 1, 10}, {2, "CACHE~1", 0, 0}, {2, "DOCS", 2, 123},
        {4, "OLD", 1, 5},     {2, "SRC", 1, 10},
    };
    EXPECT_EQ(Records(), expected);
    EXPECT_EQ(shell.tree.treeMaxIndent, 4);
    EXPECT_EQ(shell.tree.treeSearchPath, "\\*.*") << "back at the root";
    EXPECT_EQ(TreeRecordPath(shell, 3), "\\DOCS\\OLD");
    EXPECT_EQ(TreeRecordPath(shell, 4), "\\SRC");
    EXPECT_EQ(TreeRecordPath(shell, 0), "\\");
}

TEST_F(TreeCommandTest, SearchPathSteps) {
    TreeState& tree = shell.tree;
    tree.treeSearchPath = "\\*.*";
    DescendTreePath(tree, "A");
    EXPECT_EQ(tree.treeSearchPath, "\\A\\*.*");
    DescendTreePath(tree, "BB");
    EXPECT_EQ(tree.treeSearchPath, "\\A\\BB\\*.*");
    AscendTreePath(tree);
    EXPECT_EQ(tree.treeSearchPath, "\\A\\*.*");
    AscendTreePath(tree);
    EXPECT_EQ(tree.treeSearchPath, "\\*.*");
}

TEST_F(TreeCommandTest, WindowWidthsFromThePath) {
    struct Case {
        std::string directory;  // below the root; empty for the root
        int left;
        int right;
    };
    // "C:\" is 3 characters: W 26. A 40-character path: W 43.
    const std::string deep = "ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH";  // C:\ + 35 = 38
    const Case cases[] = {{"", 27, 53}, {deep + "\\A", 18, 61}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory);
        std::string host = c.directory;
        std::replace(host.begin(), host.end(), '\\', '/');
        fs::create_directories(C() / host);
        ASSERT_TRUE(pc.dos.ChangeDirectory("\\" + c.directory).ok());
        SizeTreeWindow(shell);
        EXPECT_EQ(shell.draw.windowRect.topLeft.column, c.left);
        EXPECT_EQ(shell.draw.windowRect.bottomRight.column, c.right);
    }
}

TEST_F(TreeCommandTest, WindowTitlesStatusAndFewerThanSeventeenRecords) {
    fs::create_directories(C() / "DOCS");
    pc.MakeFile(C() / "DOCS" / "A.TXT", std::string(1234, 'a'));
    pc.MakeFile(C() / "ONE.TXT", "1");
    TreeUntilOutOfKeys({ScanNumber(KeyScan::Down)});
    auto page = Page();
    EXPECT_EQ(page.Text(0, 27, 53), "╔═C:\\" + Repeat("═", 21) + "╗");
    EXPECT_EQ(page.Text(20, 27, 40), "╚═TREE of C:══");
    EXPECT_EQ(page.Text(1, 28, 52), "1 Files        1234 Bytes");
    EXPECT_EQ(page.Text(2, 27, 28), "╟─");
    EXPECT_EQ(page.Text(3, 28, 36), "[ROOT]   ");
    EXPECT_EQ(page.Text(4, 28, 36), "  DOCS   ");
    for (int row = 5; row <= 19; ++row) {
        EXPECT_EQ(page.Text(row, 28, 52), std::string(25, ' ')) << row;
    }
    EXPECT_EQ(BarRow(), 4);
    EXPECT_EQ(page.Attr(4, 52), 0x0E);
    EXPECT_EQ(page.Attr(5, 28), 0x60);
    EXPECT_EQ(page.Attr(0, 29), 0x6F) << "the path in the title attribute";
}

TEST_F(TreeCommandTest, TonesAtTheEnds) {
    fs::create_directories(C() / "A");
    fs::create_directories(C() / "B");
    TreeUntilOutOfKeys({ScanNumber(KeyScan::Up), ScanNumber(KeyScan::PgUp),
                        ScanNumber(KeyScan::Down), ScanNumber(KeyScan::Down),
                        ScanNumber(KeyScan::Down)});
    EXPECT_EQ(Tones(), 3u) << "Up and PgUp on the root, Down on the last record";
    EXPECT_EQ(BarRow(), 5);
    TreeUntilOutOfKeys(
        {ScanNumber(KeyScan::Enter), ScanNumber(KeyScan::PgDn)});  // no rescan, then PgDn
    EXPECT_EQ(Tones(), 4u) << "PgDn stops on the last record with the tone";
    EXPECT_EQ(BarRow(), 3) << "and moves back up to 16 records without one";
}

TEST_F(TreeCommandTest, PageDownFromTheFirstRowShowsTheRecordEighteenOn) {
    MakeDirectories(40);
    TreeUntilOutOfKeys({ScanNumber(KeyScan::PgDn)});
    EXPECT_EQ(Page().Text(3, 28, 33), "  D017") << "record 18 (D017) on the first row";
    EXPECT_EQ(BarRow(), 3);
    EXPECT_EQ(Tones(), 0u);
}

TEST_F(TreeCommandTest, EnterGoesToTheChosenDirectoryOrTheRoot) {
    fs::create_directories(C() / "DOCS" / "OLD");
    fs::create_directories(C() / "WORK");
    pc.MakeFile(C() / "DOCS" / "OLD" / "INSIDE.TXT");
    ASSERT_TRUE(pc.dos.ChangeDirectory("\\WORK").ok());
    Show();
    Type("<Enter><Down><Down><Enter>");
    TreeCommand(shell);
    EXPECT_EQ(DosCurrentDirectory(shell.services).value(), "DOCS\\OLD");
    EXPECT_NE(Page().Text(4).find("INSIDE   TXT"), std::string::npos);

    Show();
    Type("<Enter><Enter>");  // the same drive: no is the answer to the rescan question
    Type("<Enter>");
    TreeCommand(shell);
    EXPECT_EQ(DosCurrentDirectory(shell.services).value(), "");
    EXPECT_TRUE(pc.keyboard.Done());
}

TEST_F(TreeCommandTest, EscKeepsTheListCursorAndTheDrive) {
    MakeFiles(3);
    fs::create_directories(C() / "SUB");
    Show();
    PutCursor(2, 0);
    ShowCursorBar(shell);
    Type("<Enter><Down><Esc>");
    TreeCommand(shell);
    EXPECT_EQ(Cursor(), (shell_testing::Cell{2, 0}));
    EXPECT_EQ(DosCurrentDirectory(shell.services).value(), "");
    EXPECT_EQ(DosCurrentDrive(shell.services), 2);
    EXPECT_EQ(Page().Text(2, 3, 11), " F002.TXT");
}

TEST_F(TreeCommandTest, EscAtTheDrivePromptAndTheRescanQuestion) {
    fs::create_directories(C() / "SUB");
    Show();
    Type("<Esc>");
    TreeCommand(shell);
    EXPECT_TRUE(shell.tree.treeRecords.empty()) << "nothing scanned";
    Type("<Enter><Esc>");
    TreeCommand(shell);
    EXPECT_EQ(shell.tree.treeRecords.size(), 2u);
    pc.MakeFile(C() / "SUB" / "NEW.TXT", "x");
    // Same drive: the question, answered Y, scans again.
    Type("<Enter>");
    Show();
    Type("y<Enter><Esc>");
    TreeCommand(shell);
    EXPECT_EQ(shell.tree.treeRecords[1].fileCount, 1u);
}

TEST_F(TreeCommandTest, TotalsHoldTheWholeSizeOfAFileOfFiveGibibytes) {
    if (const auto refused = testing_support::MakeSparseFile(C() / "BIG.BIN", 5ull << 30)) {
        GTEST_SKIP() << *refused;
    }
    pc.MakeFile(C() / "A.TXT", "hi\n");
    TreeUntilOutOfKeys();
    EXPECT_EQ(Records(), (std::vector<Shown>{{0, "[ROOT]", 2, 5'368'709'123}}));
    EXPECT_EQ(Page().Text(1, 28, 52), "2 Files  5368709123 Bytes");
}

TEST_F(TreeCommandTest, ADirectoryTooDeepToEnterHasARecordOfItsOwnAndIsNotEntered) {
    // Seven levels of eight characters make a directory text of 62; the eighth would be 71.
    fs::path deep = C();
    for (int level = 0; level < 8; ++level) {
        deep /= "ABCDEFGH";
    }
    fs::create_directories(deep / "BELOW");
    pc.MakeFile(deep / "IN.TXT", "inside");
    pc.MakeFile(deep.parent_path() / "SEVEN.TXT", "7");
    std::vector<Shown> expected = {{0, "[ROOT]", 0, 0}};
    for (int level = 1; level <= 8; ++level) {
        expected.push_back({2 * level, "ABCDEFGH", 0, 0});
    }
    expected[7].files = 1;  // SEVEN.TXT, and nothing counted for the directory beside it
    expected[7].bytes = 1;
    const uint8_t down = ScanNumber(KeyScan::Down);
    TreeUntilOutOfKeys({down, down, down, down, down, down, down, down});
    EXPECT_EQ(Records(), expected);
    EXPECT_EQ(shell.tree.treeRecords[7].kind, TreeRecordKind::Scanned);
    EXPECT_EQ(shell.tree.treeRecords[8].kind, TreeRecordKind::TooDeep);
    // W = 16 + 16 = 32: columns 24 to 56, the status row from 25 to 55.
    EXPECT_EQ(Page().Text(11, 25, 48), std::string(16, ' ') + "ABCDEFGH");
    EXPECT_EQ(Page().Text(1, 25, 55), "Too deep to enter" + std::string(14, ' '));
}

TEST_F(TreeCommandTest, TheListKeepsItsOwnPathBehindTheWindowOfAnotherDrive) {
    fs::create_directories(C() / "LONGDIRS" / "ANOTHERS" / "THIRDLEV" / "FOURTHLV");
    ASSERT_TRUE(pc.dos.ChangeDirectory("\\LONGDIRS\\ANOTHERS\\THIRDLEV\\FOURTHLV").ok());
    Show();
    const std::string edge = Page().Text(1, 2, 18);
    ASSERT_EQ(edge, "╒═C:\\LONGDIRS\\ANO");
    Type("d<Enter>");  // D:\ makes a narrower window: the list is drawn again around it
    EXPECT_THROW(TreeCommand(shell), OutOfKeys);
    EXPECT_EQ(Page().Text(0, 27, 31), "╔═D:\\");
    EXPECT_EQ(Page().Text(1, 2, 18), edge) << "C:'s path over C:'s files";
}

TEST_F(TreeCommandTest, PseudoFileSystemsAreLeftOutAndOtherMountsAreEntered) {
    fs::create_directories(C() / "PROC");
    fs::create_directories(C() / "RAM");
    testing::PrivateMount proc(C() / "PROC", "proc");
    if (!proc.Mounted()) {
        GTEST_SKIP() << proc.Why();
    }
    testing::PrivateMount ram(C() / "RAM", "tmpfs");
    if (!ram.Mounted()) {
        GTEST_SKIP() << ram.Why();
    }
    fs::create_directories(C() / "RAM" / "WORK");
    pc.MakeFile(C() / "RAM" / "WORK" / "NOTES.TXT", "notes");
    EXPECT_EQ(ScanTree(shell, {}), ScanEnd::Complete);
    EXPECT_EQ(Records(),
              (std::vector<Shown>{{0, "[ROOT]", 0, 0}, {2, "RAM", 0, 0}, {4, "WORK", 1, 5}}));
}

TEST_F(TreeCommandTest, ProgressEveryStepCanStopTheScan) {
    MakeDirectories(600);
    std::vector<size_t> seen;
    const ScanEnd end = ScanTree(shell, [&](CommandContext&, size_t records) {
        seen.push_back(records);
        return seen.size() < 2;
    });
    EXPECT_EQ(end, ScanEnd::Stopped);
    EXPECT_EQ(seen, (std::vector<size_t>{257, 513}));
    EXPECT_EQ(ScanTree(shell, {}), ScanEnd::Complete);
    EXPECT_EQ(shell.tree.treeRecords.size(), 601u);
}

}  // namespace
}  // namespace kestrelon
