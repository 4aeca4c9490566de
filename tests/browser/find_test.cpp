#include "browser/find.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "browser/paths.h"
#include "platform/services/dos_calls.h"
#include "tests/browser/list_fixture.h"
#include "tests/dos/file_system_mount.h"

namespace kestrelon {
namespace {

using shell_testing::ListFixture;
using shell_testing::OutOfKeys;
using shell_testing::TypeKeys;

namespace fs = std::filesystem;

TEST(FindMatching, NamesMatchByDosWildcardRules) {
    struct Case {
        const char* pattern;  // as DOS function 29h gives it
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"README  TXT", "README.TXT", true}, {"README  TXT", "READ.TXT", false},
        {"????????TXT", "A.TXT", true},      {"????????TXT", "A.TX", false},
        {"A???????   ", "ABC", true},        {"A???????   ", "ABC.D", false},
        {"???????????", "X.Y", true},        {"F?O     ???", "FOO.C", true},
        {"F?O     ???", "FO.C", false},      {"????????   ", "NOEXT", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesFcbPattern(c.pattern, FcbFormOf(c.name)), c.matches)
            << c.pattern << " " << c.name;
    }
    EXPECT_EQ(FcbFormOf("README.TXT"), "README  TXT");
    EXPECT_EQ(FcbFormOf("A"), "A          ");
}

class Find : public ListFixture {
  protected:
    Find() {
        const fs::path c = pc.driveC.Path();
        fs::create_directories(c / "DOCS" / "OLD");
        fs::create_directories(c / "SRC");
        fs::create_directories(c / "NOTE.TXT");  // a directory: entered, never listed
        pc.MakeFile(c / "A.TXT");
        pc.MakeFile(c / "B.DOC");
        pc.MakeFile(c / "DOCS" / "C.TXT");
        pc.MakeFile(c / "DOCS" / "OLD" / "D.TXT");
        pc.MakeFile(c / "DOCS" / ".hidden.txt");
        pc.MakeFile(c / "NOTE.TXT" / "E.TXT");
        pc.MakeFile(c / "SRC" / "MAIN.C");
        pc.MakeFile(c / "Z.TXT");
    }
    // Runs Find over the keys typed, up to a key wait that has no key left.
    void FindUpToLastWait(std::string_view keys) {
        TypeKeys(pc, keys);
        EXPECT_THROW(FindCommand(shell), OutOfKeys);
    }
    std::vector<std::string> ResultLines(int first, int last) {
        std::vector<std::string> lines;
        for (int row = first; row <= last; ++row) {
            lines.push_back(Page().Text(row, 8, 30));
        }
        return lines;
    }
    static std::string Padded(std::string text) {
        text.resize(23, ' ');
        return text;
    }
    // The directories a walk of drive C enters and the files it finds for the pattern.
    struct Walked {
        std::vector<std::string> directories;
        std::vector<std::string> files;
    };
    Walked WalkDrive(std::string_view pattern) {
        Walked walked;
        const DriveSearch search{
            [&](std::string_view directory) {
                walked.directories.emplace_back(directory);
                return WalkStep::Continue;
            },
            [&](std::string_view directory, std::string_view name) {
                walked.files.push_back(std::string(directory) + std::string(name));
                return WalkStep::Continue;
            },
        };
        EXPECT_EQ(SearchDrive(shell, 'C', pattern, search), SearchEnd::Finished);
        return walked;
    }
};

TEST_F(Find, SearchesTheWholeDriveDepthFirstAndListsFullPaths) {
    Show();
    FindUpToLastWait("<Enter>*.TXT<Enter>");
    std::vector<std::string> expected;
    for (const char* path : {"C:\\A.TXT", "C:\\DOCS\\C.TXT", "C:\\DOCS\\HIDDEN~1.TXT",
                             "C:\\DOCS\\OLD\\D.TXT", "C:\\NOTE.TXT\\E.TXT", "C:\\Z.TXT"}) {
        expected.push_back(Padded(path));
    }
    EXPECT_EQ(ResultLines(14, 19), expected);
    EXPECT_EQ(Page().Text(13, 8, 30), Padded(""));
    std::string bottom = "╚═FINDing *.TXT";
    for (int column = 20; column < 42; ++column) {
        bottom += "═";
    }
    EXPECT_EQ(Page().Text(20, 5, 75), bottom + "Press any key to return to menu══╝");
    // The search frame one column outside the window, in the window's colour.
    EXPECT_EQ(Page().Text(10, 5, 6), "║║");
    EXPECT_EQ(Page().Text(10, 74, 75), "║║");
    EXPECT_EQ(Page().Attr(10, 5), 0x2E);
    EXPECT_EQ(Page().Attr(20, 42), 0x20) << "the closing prompt in the title colour";
    EXPECT_EQ(Page().Attr(20, 72), 0x20);
    EXPECT_EQ(Page().Text(0, 6, 12), "╔═C:\\══");
    EXPECT_EQ(Page().Text(2, 8, 35), "FIND what file? *.TXT       ");
}

TEST_F(Find, EverySeventeenLinesTheSearchWaitsAndEscThereStopsIt) {
    for (int i = 0; i < 20; ++i) {
        pc.MakeFile(pc.driveC.Path() / "SRC" / ("M" + std::to_string(10 + i) + ".C"));
    }
    Show();
    FindUpToLastWait("<Enter>*.C<Enter>");
    EXPECT_EQ(Page().Text(19, 8, 30), Padded("C:\\SRC\\M26.C")) << "the 17th line";
    EXPECT_EQ(ReadCursorPos(shell), (ScreenPos{19, 20})) << "after the last line";

    Show();
    TypeKeys(pc, "<Enter><Enter><Esc><Enter>");
    FindCommand(shell);
    EXPECT_TRUE(pc.keyboard.Done());
    EXPECT_EQ(Page().Attr(0, 0), 0x00) << "the list is back";
}

TEST_F(Find, EscTypedDuringTheSearchStopsIt) {
    for (int i = 0; i < 30; ++i) {
        fs::create_directories(pc.driveC.Path() / ("DIR" + std::to_string(i)));
    }
    pc.MakeFile(pc.driveC.Path() / "DIR29" / "LAST.TXT");
    Show();
    // The search takes the Esc that waits when it enters a directory.
    TypeKeys(pc, "<Enter>LAST.TXT<Enter>");
    pc.keyboard.Add(shell_testing::Keystroke{ScanNumber(KeyScan::Esc), false,
                                             shell_testing::TypedWhen::ProgramWorks});
    EXPECT_THROW(FindCommand(shell), OutOfKeys);
    EXPECT_NE(Page().Text(19, 8, 22), "C:\\DIR29\\LAST.TXT");
}

TEST_F(Find, NothingFoundIsReported) {
    Show();
    FindUpToLastWait("<Enter>*.XYZ<Enter>");
    EXPECT_EQ(Page().Text(24, 16, 63), "File not found - Press any key to return to menu");
}

// The drive is the one asked for and the search covers all of it: a drive or a path in the
// file field would be dropped by the parse, and the search would look for something else than
// the title says. They are refused before any search; a name alone is searched for.
TEST_F(Find, TheFileFieldTakesANameAlone) {
    struct Case {
        const char* typed;
        const char* found;  // the last line of the search; nullptr: refused
    };
    const Case cases[] = {
        {"A:*.TXT", nullptr},    {"c:A.TXT", nullptr},         {"DOCS\\C.TXT", nullptr},
        {"DOCS/C.TXT", nullptr}, {"\\A.TXT", nullptr},         {"A.B.C", nullptr},
        {"+A.TXT", nullptr},     {"C.TXT", "C:\\DOCS\\C.TXT"}, {"c.txt", "C:\\DOCS\\C.TXT"},
    };
    for (const Case& c : cases) {
        Show();
        TypeKeys(pc, "<Enter>");
        TypeKeys(pc, c.typed);
        FindUpToLastWait("<Enter>");
        if (c.found == nullptr) {
            EXPECT_EQ(Page().Text(24, 16, 63), "File not found - Press any key to return to menu")
                << c.typed;
            EXPECT_EQ(Page().Text(20, 6, 12), "╚═FIND═") << c.typed << ": no search frame";
            EXPECT_EQ(Page().Text(19, 8, 30), Padded("")) << c.typed;
        } else {
            EXPECT_EQ(Page().Text(20, 5, 13), "╚═FINDing") << c.typed;
            EXPECT_EQ(Page().Text(19, 8, 30), Padded(c.found)) << c.typed;
        }
        EXPECT_EQ(DosCurrentDrive(shell.services), 2) << c.typed;
    }
}

// Row 24 shows the directories as they are searched; once the search ends, whatever its end,
// the status line is back as the list showed it, through the results and the closing prompt.
TEST_F(Find, TheStatusLineIsBackWhenTheSearchEnds) {
    for (int i = 0; i < 20; ++i) {
        pc.MakeFile(pc.driveC.Path() / "SRC" / ("M" + std::to_string(10 + i) + ".C"));
    }
    const char* const endings[] = {
        "<Enter>*.TXT<Enter>",           // found, up to the closing prompt
        "<Enter>*.C<Enter><Esc>",        // stopped at the pause after 17 lines
        "<Enter>*.XYZ<Enter><Enter>",    // nothing found, the report dismissed
        "<Enter>A:*.TXT<Enter><Enter>",  // refused, the report dismissed
    };
    for (const char* keys : endings) {
        Show();
        // The message line's columns; the error report blanks column 1 as well, as it does
        // wherever it is used.
        constexpr int kFirst = 2;
        constexpr int kLast = 77;
        const std::string statusText = Page().Text(24, kFirst, kLast);
        std::vector<uint8_t> statusAttributes;
        for (int column = kFirst; column <= kLast; ++column) {
            statusAttributes.push_back(Page().Attr(24, column));
        }
        ASSERT_NE(statusText.find("Kestrelon - Press <Alt> <F10> for help"), std::string::npos);
        FindUpToLastWait(keys);
        EXPECT_EQ(Page().Text(24, kFirst, kLast), statusText) << keys;
        for (int column = kFirst; column <= kLast; ++column) {
            EXPECT_EQ(Page().Attr(24, column),
                      statusAttributes[static_cast<size_t>(column - kFirst)])
                << keys << " column " << column;
        }
    }
}

TEST_F(Find, DriveIsPutBackAndTheFilespecKeptForTheNextFind) {
    fs::create_directories(pc.driveA.Path() / "X");
    pc.MakeFile(pc.driveA.Path() / "X" / "ON_A.TXT");
    Show();
    PutCursor(1, 0);
    FindUpToLastWait("<Enter><Enter>");  // the default filespec: every file
    EXPECT_EQ(Page().Text(2, 24, 35), "*.*         ");

    Show();
    PutCursor(1, 0);
    TypeKeys(pc, "a<Enter>*.TXT<Enter><Enter>");
    FindCommand(shell);
    EXPECT_EQ(DosCurrentDrive(shell.services), 2) << "C: again";
    EXPECT_EQ(Cursor(), (shell_testing::Cell{1, 0}));
    EXPECT_EQ(std::string(shell.find.findSpec.data()), "*.TXT");

    Show();
    FindUpToLastWait("<Enter><Enter>");
    EXPECT_EQ(Page().Text(1, 8, 15), "Drive? A") << "the drive chosen last";
    EXPECT_EQ(Page().Text(2, 24, 35), "*.TXT       ");
    EXPECT_EQ(Page().Text(19, 8, 20), "A:\\X\\ON_A.TXT");
    EXPECT_EQ(GetCurrentPath(shell), "A:\\") << "the chosen drive is current during the search";
}

TEST_F(Find, EscAtTheDriveClosesTheWindow) {
    Show();
    PutCursor(0, 2);
    TypeKeys(pc, "<Esc>");
    FindCommand(shell);
    EXPECT_EQ(Cursor(), (shell_testing::Cell{0, 2}));
    EXPECT_EQ(Page().Attr(0, 0), 0x00);
}

// A link to a file is a name of its directory like any other; a link to a directory is never
// entered, which keeps the walk bounded. A link out of the drive stays refused.
TEST_F(Find, LinkedFilesAreFoundAndLinkedDirectoriesNeverEntered) {
    const fs::path c = pc.driveC.Path();
    fs::create_directories(c / "LOOP");
    pc.MakeFile(c / "LOOP" / "IN.DAT");
    pc.MakeFile(pc.driveA.Path() / "OUT.DAT");
    fs::create_directory_symlink("..", c / "LOOP" / "UP");
    fs::create_directory_symlink(".", c / "LOOP" / "SELF");
    fs::create_directory_symlink("../SRC", c / "LOOP" / "OTHER");
    fs::create_symlink("IN.DAT", c / "LOOP" / "LINK.DAT");
    fs::create_symlink(pc.driveA.Path() / "OUT.DAT", c / "LOOP" / "OUT.DAT");
    Show();
    std::vector<std::string> found;
    const DriveSearch search{
        [](std::string_view) { return WalkStep::Continue; },
        [&](std::string_view directory, std::string_view name) {
            found.push_back(std::string(directory) + std::string(name));
            return WalkStep::Continue;
        },
    };
    EXPECT_EQ(SearchDrive(shell, 'C', "???????????", search), SearchEnd::Finished);
    std::vector<std::string> inLoop;
    std::copy_if(found.begin(), found.end(), std::back_inserter(inLoop),
                 [](const std::string& path) { return path.starts_with("C:\\LOOP\\"); });
    EXPECT_EQ(inLoop, (std::vector<std::string>{"C:\\LOOP\\IN.DAT", "C:\\LOOP\\LINK.DAT"}));
    EXPECT_EQ(std::count(found.begin(), found.end(), "C:\\SRC\\MAIN.C"), 1);

    FindUpToLastWait("<Enter>LINK.DAT<Enter>");
    EXPECT_EQ(Page().Text(19, 8, 30), Padded("C:\\LOOP\\LINK.DAT"));
    EXPECT_EQ(Page().Text(18, 8, 30), Padded(""));
}

TEST_F(Find, PseudoFileSystemsAreNotSearchedAndOtherMountsAre) {
    const fs::path c = pc.driveC.Path();
    fs::create_directories(c / "PROC");
    fs::create_directories(c / "RAM");
    testing::PrivateMount proc(c / "PROC", "proc");
    if (!proc.Mounted()) {
        GTEST_SKIP() << proc.Why();
    }
    testing::PrivateMount ram(c / "RAM", "tmpfs");
    if (!ram.Mounted()) {
        GTEST_SKIP() << ram.Why();
    }
    pc.MakeFile(c / "RAM" / "NOTES.TXT");
    Show();
    const auto [directories, found] = WalkDrive("???????????");
    const auto inProc = [](const std::string& path) { return path.starts_with("C:\\PROC\\"); };
    EXPECT_EQ(std::count_if(directories.begin(), directories.end(), inProc), 0);
    EXPECT_EQ(std::count_if(found.begin(), found.end(), inProc), 0);
    EXPECT_EQ(std::count(directories.begin(), directories.end(), "C:\\RAM\\"), 1);
    EXPECT_EQ(std::count(found.begin(), found.end(), "C:\\RAM\\NOTES.TXT"), 1);
}

TEST_F(Find, DirectoriesDeeperThanDosAllowsAreNotEntered) {
    // 31 levels of "ABC": a directory text of 127 characters; DOS stops at 63 (16 levels).
    fs::path deep = pc.driveC.Path();
    for (int level = 0; level < 31; ++level) {
        deep /= "ABC";
    }
    fs::create_directories(deep);
    pc.MakeFile(deep / "DEEP.DAT");
    pc.MakeFile(pc.driveC.Path() / "ABC" / "ABC" / "DEEP.DAT");
    Show();
    const auto [directories, found] = WalkDrive("DEEP    DAT");
    EXPECT_EQ(found, std::vector<std::string>{"C:\\ABC\\ABC\\DEEP.DAT"});
    size_t longest = 0;
    for (const std::string& directory : directories) {
        if (directory.size() > 3) {  // C:\ and the text, with a backslash at its end
            longest = std::max(longest, directory.size() - 4);
        }
    }
    EXPECT_EQ(longest, 63u);
}

}  // namespace
}  // namespace kestrelon
