#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "browser/paths.h"
#include "platform/services/dos_calls.h"
#include "tests/browser/list_fixture.h"

namespace kestrelon {
namespace {

using shell_testing::ListFixture;
using shell_testing::OutOfKeys;
using shell_testing::TypeKeys;

namespace fs = std::filesystem;

constexpr uint8_t kF3 = 0x3D;
constexpr uint8_t kF4 = 0x3E;

class PathCommands : public ListFixture {
  protected:
    PathCommands() {
        fs::create_directories(pc.driveC.Path() / "sub");
        pc.MakeFile(pc.driveC.Path() / "sub" / "in.txt");
        pc.MakeFile(pc.driveC.Path() / "a.txt");
        pc.MakeFile(pc.driveC.Path() / "b.doc");
        fs::create_directories(pc.driveA.Path() / "temp");
    }
    std::string CurrentPath() { return GetCurrentPath(shell); }
    std::string SearchSpec() const { return shell.search.searchSpec.data(); }
    std::string ExitPath() const { return shell.run.exitPath.data(); }
    void SetExitPath(const std::string& path) {
        shell.run.exitPath.fill('\0');
        path.copy(shell.run.exitPath.data(), path.size());
    }
};

TEST_F(PathCommands, PathnamesWindowShowsBothPathsAndAlternatesTheHighlight) {
    ASSERT_TRUE(pc.dos.ChangeDirectory("\\SUB").ok());
    SetExitPath("C:\\");
    Show();
    TypeKeys(pc, "<Enter><Down>");  // EXIT, CURRENT, then the EXIT line waits again
    EXPECT_THROW(SystemPathnames(shell), OutOfKeys);
    const screen_text::Legend legend = {{0x51, 'w'}, {0x0D, 'h'}};
    const std::vector<std::string> expected = {
        "╔══════════════════════════════════════════════════════════════════════════════╗",
        "║                                 PATHNAMES                                    ║",
        "╟──────────────────────────────────────────────────────────────────────────────╢",
        "║    EXIT:  C:\\                                                                ║",
        "║ CURRENT:  C:\\SUB                                                             ║",
        "║                                                                              ║",
        "║ When you exit Kestrelon, the EXIT path will be restored as the default drive ║",
        "║ and directory. The CURRENT path identifies the directory now being displayed.║",
        "╚══════════════════════════════════════════════════════════════════════════════╝",
        "w" + std::string(78, 'w') + "w",
        "w" + std::string(78, 'w') + "w",
        "w" + std::string(78, 'w') + "w",
        "w" + std::string(78, 'h') + "w",  // the EXIT line highlighted again
        "w" + std::string(78, 'w') + "w",
        "w" + std::string(78, 'w') + "w",
        "w" + std::string(78, 'w') + "w",
        "w" + std::string(78, 'w') + "w",
        "w" + std::string(78, 'w') + "w",
    };
    EXPECT_EQ(Page().Rect(6, 0, 14, 79, legend), expected);
    EXPECT_EQ(ReadCursorPos(shell), (ScreenPos{9, 12}));
}

TEST_F(PathCommands, ExitPathEditedToAnotherDriveIsWhereTheShellLeavesDos) {
    Press(kF3);
    TypeKeys(pc, "a:\\temp<Enter><Esc>");
    Run();
    EXPECT_EQ(ExitPath(), "a:\\temp");
    EXPECT_EQ(DosCurrentDrive(shell.services), 0) << "drive A";
    EXPECT_EQ(CurrentPath(), "A:\\TEMP");
}

TEST_F(PathCommands, CurrentPathChangesDirectoryAtOnceAndTheListIsReadAgain) {
    Show();
    TypeKeys(pc, "<Enter>\\sub<Enter><Esc>");
    SystemPathnames(shell);
    EXPECT_EQ(CurrentPath(), "C:\\SUB");
    EXPECT_EQ(SearchSpec(), "C:\\SUB\\*.*");
    EXPECT_EQ(shell.entries.entryCount, 2) << ". and IN.TXT";
    EXPECT_EQ(shell.video.attrWindow, 0x70) << "the scheme put back";
    EXPECT_EQ(shell.video.attrNormal, 0x07);

    // A path that does not exist changes nothing, and the line shows where DOS is.
    Show();
    TypeKeys(pc, "<Enter>\\none<Enter>");
    EXPECT_THROW(SystemPathnames(shell), OutOfKeys);
    EXPECT_EQ(Page().Text(10, 2, 19), "CURRENT:  C:\\SUB  ");
    EXPECT_EQ(CurrentPath(), "C:\\SUB");
}

TEST_F(PathCommands, AnEditAbandonedByAMoveShowsThePathThatStands) {
    struct Case {
        const char* keys;
        uint8_t row;
        const char* shown;
    };
    const Case cases[] = {
        {"abc<Down>", 9, "   EXIT:  C:\\    "},
        {"<Enter>xyz<Up>", 10, "CURRENT:  C:\\    "},
        {"<Enter><Enter>\\sub<Down>", 9, "   EXIT:  C:\\    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        SetExitPath("C:\\");
        Show();
        TypeKeys(pc, c.keys);
        EXPECT_THROW(SystemPathnames(shell), OutOfKeys);
        EXPECT_EQ(Page().Text(c.row, 2, 18), c.shown);
        EXPECT_EQ(ExitPath(), "C:\\");
        EXPECT_EQ(CurrentPath(), "C:\\");
    }
}

TEST_F(PathCommands, PathnamesLeftWithoutAChangeRedrawsWithoutReading) {
    struct Case {
        const char* keys;
    };
    const Case cases[] = {
        {"<Esc>"}, {"x<Esc>"}, {"<Enter><Up><Esc>"}, {"<Enter><Enter>a<Up><Esc>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        SetExitPath("C:\\");
        Show();
        PutCursor(1, 0);
        ShowCursorBar(shell);
        pc.MakeFile(pc.driveC.Path() / "new.txt");  // a re-read would show it
        TypeKeys(pc, c.keys);
        SystemPathnames(shell);
        EXPECT_EQ(shell.entries.entryCount, 3);
        EXPECT_EQ(Cursor(), (shell_testing::Cell{0, 0})) << "the cursor on the page's first entry";
        EXPECT_EQ(ExitPath(), "C:\\");
        EXPECT_EQ(shell.paths.pathsChanged, kFlagClear);
        EXPECT_EQ(shell.video.attrWindow, 0x70);
        fs::remove(pc.driveC.Path() / "new.txt");
    }
}

TEST_F(PathCommands, DefaultFilespecTakesOnlyAFilespecAndReadsAtOnceWhenItChanges) {
    struct Case {
        const char* keys;
        const char* filespec;
        size_t tones;
        uint16_t entries;  // listed in the root afterwards: SUB, A.TXT, B.DOC
    };
    const Case cases[] = {
        {"*.txt<Enter>", "*.TXT", 0, 1},
        {"<Esc>", "*.*", 0, 3},  // cancelled: the filespec stays
        {"<Enter>", "*.*", 0, 3},
        {"<Down>", "*.*", 0, 3},
        {"c:*.*<Enter><Esc>", "*.*", 1, 3},  // a drive or a path: the tone, asked again
        {"sub\\*<Enter>*.doc<Enter>", "*.DOC", 1, 1},
        {"abcdefghi<Enter><Esc>", "*.*", 1, 3},  // more than 8 characters before the dot
        {"a.b.c<Enter><Esc>", "*.*", 1, 3},
        {"?.*<Enter>", "?.*", 0, 2},  // one-letter names: A.TXT and B.DOC
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        shell.search.defaultFilespec = {'*', '.', '*', '\0'};
        Show();
        const size_t tones = Tones();
        TypeKeys(pc, c.keys);
        EditDefaultFilespec(shell);
        EXPECT_TRUE(pc.keyboard.Done());
        EXPECT_EQ(std::string(shell.search.defaultFilespec.data()), c.filespec);
        EXPECT_EQ(Tones() - tones, c.tones);
        EXPECT_EQ(shell.entries.entryCount, c.entries);
        EXPECT_EQ(Page().Text(22, 5, 8), "Copy") << "the command bar is back";
    }
}

TEST_F(PathCommands, DefaultFilespecPromptAndTheDirFilterItReplaces) {
    Show();
    EXPECT_THROW(EditDefaultFilespec(shell), OutOfKeys);
    EXPECT_EQ(Page().Text(22, 4, 33), "DEFAULT FILESPEC: *.*         ");
    EXPECT_EQ(Page().Attr(22, 4), 0x1E);
    EXPECT_EQ(Page().Attrs(22, 22, 33), std::string(12, 'w')) << "the field in attrWindow";

    TypeKeys(pc, "*.DOC<Enter>");
    DirCommand(shell);
    ASSERT_EQ(SearchSpec(), "C:\\*.DOC");
    Press(kF4);
    TypeKeys(pc, "*.txt<Enter>");
    Run();
    EXPECT_EQ(SearchSpec(), "C:\\*.TXT");
}

TEST_F(PathCommands, KeyCardHandsFunctionKeysBackToTheDispatcher) {
    constexpr uint8_t kF10 = 0x44;
    // A.TXT is the first entry: '+' marks it. F10 then F1 reads again, which clears the mark.
    Type("+");
    Press(kF10);
    Press(ScanNumber(KeyScan::F1));
    Run();
    EXPECT_EQ(shell.entries.markedCount, 0);
    // F10 then a letter only closes the card: the D opens no Dir prompt.
    Type("+");
    Press(kF10);
    Type("d");
    Run();
    EXPECT_EQ(shell.entries.markedCount, 1);
    EXPECT_EQ(Page().Text(22, 5, 8), "Copy");
    EXPECT_EQ(Tones(), 0u);
}

}  // namespace
}  // namespace kestrelon
