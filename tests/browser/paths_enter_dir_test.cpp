#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>

#include "browser/paths.h"
#include "platform/services/dos_calls.h"
#include "tests/browser/list_fixture.h"

namespace kestrelon {
namespace {

using shell_testing::ListFixture;
using shell_testing::TypeKeys;

namespace fs = std::filesystem;

TEST(PathText, ParentAndDirectoryPart) {
    const std::pair<const char*, const char*> parents[] = {
        {"C:\\A\\B\\", "C:\\A\\"},
        {"C:\\A\\", "C:\\"},
        {"D:\\WORK\\SRC\\LIB\\", "D:\\WORK\\SRC\\"},
    };
    for (const auto& [path, parent] : parents) {
        EXPECT_EQ(ParentPath(path), parent) << path;
    }
    const std::pair<const char*, const char*> parts[] = {
        {"C:\\DOS\\*.COM", "C:\\DOS"},
        {"SUB\\*.*", "SUB"},
        {"A:\\*.*", "A:\\"},
        {"\\*.*", "\\"},
        {"A:*.*", "A:"},
        {"*.COM", ""},
        {"\\DOS\\*.*", "\\DOS"},
    };
    for (const auto& [answer, part] : parts) {
        EXPECT_EQ(DirectoryPart(answer), part) << answer;
    }
}

class Paths : public ListFixture {
  protected:
    void MakeDirectory(const fs::path& relative) {
        fs::create_directories(pc.driveC.Path() / relative);
    }
    void MakeFileIn(const fs::path& relative) { pc.MakeFile(pc.driveC.Path() / relative); }
    void GoTo(const char* path) { ASSERT_TRUE(pc.dos.ChangeDirectory(path).ok()) << path; }
    // The cursor on the entry with this name, shown with its bar.
    void PutCursorOnName(const std::string& name) {
        for (int column = 0; column < 5; ++column) {
            for (int row = 0; row < 17; ++row) {
                const DirEntry* entry = shell.pageGrid.EntryAt(PageGrid::CellSlot(column, row));
                if (entry != nullptr && FormatEntryName(*entry) == name) {
                    PutCursor(column, row);
                    ShowCursorBar(shell);
                    return;
                }
            }
        }
        FAIL() << "no entry " << name;
    }
    std::string CurrentPath() { return GetCurrentPath(shell); }
    std::string SearchSpec() const { return shell.search.searchSpec.data(); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (uint16_t i = 0; i < shell.entries.entryCount; ++i) {
            names.push_back(FormatEntryName(*shell.entries.entryOrder[i]));
        }
        return names;
    }
    using NameList = std::vector<std::string>;
};

TEST_F(Paths, ChangePathSelectsOnlyDrivesDosHas) {
    MakeDirectory("sub");
    fs::create_directories(pc.driveA.Path() / "x");
    struct Case {
        const char* path;
        PathChange result;
        const char* after;
    };
    const Case cases[] = {
        {"A:\\X", PathChange::Changed, "A:\\X"},  {"c:\\sub", PathChange::Changed, "C:\\SUB"},
        {"\\", PathChange::Changed, "C:\\"},      {"A:\\NONE", PathChange::Failed, "A:\\X"},
        {"A:", PathChange::Changed, "A:\\X"},      // the drive's current directory
        {"C:\\NONE", PathChange::Failed, "C:\\"},  // the drive stays selected
        {"Q:\\", PathChange::Failed, "C:\\"},      // no drive Q: nothing changes
        {"1:\\SUB", PathChange::Failed, "C:\\"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChangePath(shell, c.path), c.result) << c.path;
        EXPECT_EQ(CurrentPath(), c.after) << c.path;
    }
}

TEST_F(Paths, EnterOnTheDotEntryGoesToTheParent) {
    MakeDirectory("a/b/c");
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"\\A\\B", "C:\\A", "C:\\A\\*.*"}, {"\\A", "C:\\", "C:\\*.*"}};
    for (const auto& [from, to, spec] : cases) {
        GoTo(from);
        Show();
        PutCursorOnName(".");
        EnterEntry(shell);
        EXPECT_EQ(CurrentPath(), to) << from;
        EXPECT_EQ(SearchSpec(), spec) << from;
        EXPECT_EQ(Page().Text(1, 4, 3 + static_cast<int>(std::string(to).size())), to)
            << "the path shown";
    }
}

TEST_F(Paths, EnterOnADirectoryGoesIntoItAndOnAFileDoesNothing) {
    MakeDirectory("a/sub");
    MakeFileIn("a/sub/inner.txt");
    MakeFileIn("a/file.txt");
    GoTo("\\A");
    Show();
    PutCursorOnName("FILE.TXT");
    const uint64_t written = shell.draw.cellsWritten;
    EnterEntry(shell);
    EXPECT_EQ(CurrentPath(), "C:\\A");
    EXPECT_EQ(shell.draw.cellsWritten, written) << "nothing drawn";

    Type("<Right><Right><Enter>");  // ".", FILE.TXT, SUB: Enter through the main loop
    Run();
    EXPECT_EQ(Names(), (NameList{".", "INNER.TXT"}));
    EXPECT_EQ(shell.run.exitPath.data(), std::string("C:\\A"));
    EXPECT_EQ(CurrentPath(), "C:\\A") << "left where the shell found DOS";
}

TEST_F(Paths, EnterDeeperThanDosCanGoSoundsTheToneAndStays) {
    std::string deep = "a2345678/b2345678/c2345678/d2345678/e2345678/f2345678/g2345678";
    MakeDirectory(deep + "/xyz");  // C:\ and 62 characters, then XYZ
    std::string dos = "\\" + deep;
    std::replace(dos.begin(), dos.end(), '/', '\\');
    GoTo(dos.c_str());
    Show();
    PutCursorOnName("XYZ");
    const size_t tones = Tones();
    EnterEntry(shell);
    EXPECT_EQ(Tones(), tones + 1);
    EXPECT_EQ(CurrentPath().size(), 65u);
}

TEST_F(Paths, DirPrefillsTheDirectoryUnderTheCursor) {
    MakeDirectory("a/sub");
    MakeDirectory("a/b");
    MakeFileIn("a/file.txt");
    MakeFileIn("a/sub/one.txt");
    GoTo("\\A\\B");
    Show();
    PutCursorOnName(".");
    TypeKeys(pc, "<Esc>");
    DirCommand(shell);
    EXPECT_EQ(Page().Text(22, 5, 8), "Copy") << "Esc: the command bar again";
    EXPECT_EQ(CurrentPath(), "C:\\A\\B");

    GoTo("\\A");
    Show();
    struct Case {
        const char* entry;
        const char* keys;
        const char* prompt;  // row 22 from column 4 while the answer is edited
    };
    const Case cases[] = {
        {"SUB", "", "DIR C:\\A\\SUB\\ "}, {".", "", "DIR C:\\ "},
        {"FILE.TXT", "", "DIR  "},        {"FILE.TXT", "<ShiftTab>", "DIR C:\\A\\ "},
        {"SUB", "<Tab>", "DIR  "},        {"SUB", "<Tab><ShiftTab>", "DIR C:\\A\\SUB\\ "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + c.keys);
        PutCursorOnName(c.entry);
        TypeKeys(pc, c.keys);
        // The script ends while the prompt waits: the answer is on the screen.
        EXPECT_THROW(DirCommand(shell), shell_testing::OutOfKeys);
        EXPECT_EQ(Page().Text(22, 4, 3 + static_cast<int>(std::string(c.prompt).size())), c.prompt);
        Show();
    }

    PutCursorOnName("SUB");
    TypeKeys(pc, "<Enter>");
    DirCommand(shell);
    EXPECT_EQ(CurrentPath(), "C:\\A\\SUB");
    EXPECT_EQ(SearchSpec(), "C:\\A\\SUB\\*.*");
    EXPECT_EQ(Names(), (NameList{".", "ONE.TXT"}));
    EXPECT_EQ(Page().Text(22, 5, 8), "Copy") << "the command bar is back";
}

TEST_F(Paths, DirFilterStaysForF1AndEnterDropsIt) {
    MakeDirectory("dos/tools.com");
    for (const char* name : {"dos/format.com", "dos/edit.com", "dos/readme.txt", "top.com"}) {
        MakeFileIn(name);
    }
    Show();
    TypeKeys(pc, "d<Tab>C:\\DOS\\*.COM<Enter>");  // Tab clears the prefilled directory
    Press(ScanNumber(KeyScan::F1));
    Run();
    EXPECT_EQ(SearchSpec(), "C:\\DOS\\*.COM");
    EXPECT_EQ(Names(), (NameList{"EDIT.COM", "FORMAT.COM", "TOOLS.COM"})) << "F1 kept the filter";
    EXPECT_EQ(shell.run.exitPath.data(), std::string("C:\\"));

    GoTo("\\DOS");
    Show();
    ASSERT_EQ(Names(), (NameList{".", "EDIT.COM", "FORMAT.COM", "README.TXT", "TOOLS.COM"}));
    shell.search.searchSpec.fill('\0');
    std::string filter = "C:\\DOS\\*.COM";
    filter.copy(shell.search.searchSpec.data(), filter.size());
    ReadDirectory(shell);
    PutCursorOnName("TOOLS.COM");
    EnterEntry(shell);
    EXPECT_EQ(SearchSpec(), "C:\\DOS\\TOOLS.COM\\*.*");
    EXPECT_EQ(Names(), (NameList{"."})) << "every entry again";
}

TEST_F(Paths, DirAnswersAndWhatTheyList) {
    MakeDirectory("a/sub");
    MakeFileIn("a/x.txt");
    MakeFileIn("a/y.doc");
    MakeFileIn("a/sub/in.txt");
    fs::create_directories(pc.driveA.Path() / "work");
    pc.MakeFile(pc.driveA.Path() / "work" / "w.txt");
    pc.MakeFile(pc.driveA.Path() / "root.txt");
    ASSERT_TRUE(pc.dos.ChangeDirectory("A:\\WORK").ok());
    struct Case {
        const char* answer;
        const char* current;
        const char* spec;
        NameList names;
    };
    const Case cases[] = {
        // A drive lists that drive's current directory and makes it current.
        {"A:", "A:\\WORK", "A:\\WORK\\*.*", {".", "W.TXT"}},
        {"A:\\", "A:\\", "A:\\*.*", {"ROOT.TXT", "WORK"}},
        // A directory relative to the current one: later readings still find it.
        {"sub", "C:\\A\\SUB", "C:\\A\\SUB\\*.*", {".", "IN.TXT"}},
        {"SUB\\*.TXT", "C:\\A\\SUB", "C:\\A\\SUB\\*.TXT", {"IN.TXT"}},
        // A filespec alone searches the current directory, which stays.
        {"*.TXT", "C:\\A", "C:\\A\\*.TXT", {"X.TXT"}},
        {"C:\\A\\", "C:\\A", "C:\\A\\*.*", {".", "SUB", "X.TXT", "Y.DOC"}},
        {"\\A", "C:\\A", "C:\\A\\*.*", {".", "SUB", "X.TXT", "Y.DOC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ASSERT_EQ(ChangePath(shell, "C:\\A"), PathChange::Changed);
        Show();
        PutCursorOnName("X.TXT");
        TypeKeys(pc, std::string(c.answer) + "<Enter>");
        DirCommand(shell);
        EXPECT_EQ(CurrentPath(), c.current);
        EXPECT_EQ(SearchSpec(), c.spec);
        EXPECT_EQ(Names(), c.names);
        ReadDirectory(shell);
        EXPECT_EQ(Names(), c.names) << "F1 finds the same entries";
    }
}

TEST_F(Paths, DirAnswerThatMatchesNothingReportsAndChangesNothing) {
    MakeDirectory("a");
    MakeFileIn("a/x.txt");
    GoTo("\\A");
    Show();
    const std::string spec = SearchSpec();
    TypeKeys(pc, "*.ZIP<Enter>");
    // The report waits for a key: the script ends there with the message shown.
    EXPECT_THROW(DirCommand(shell), shell_testing::OutOfKeys);
    EXPECT_EQ(Page().Text(24, 16, 63), "File not found - Press any key to return to menu");
    ASSERT_FALSE(pc.pc.Sound().Tones().empty());
    EXPECT_GT(pc.pc.Sound().Tones().back().lengthMs, 400) << "the long tone";

    Show();
    TypeKeys(pc, "NOWHERE\\*.*<Enter>x");
    DirCommand(shell);
    EXPECT_EQ(SearchSpec(), spec);
    EXPECT_EQ(CurrentPath(), "C:\\A");
    EXPECT_EQ(Names(), (NameList{".", "X.TXT"}));
    EXPECT_EQ(Page().Text(24, 21, 58), "Kestrelon - Press <Alt> <F10> for help");
}

}  // namespace
}  // namespace kestrelon
