// Erase, Rename and MakeDir: their prompts and the refusals that keep files safe.
#include <sys/xattr.h>

#include "tests/commands/file_command_fixture.h"

namespace kestrelon {
namespace {

using namespace shell_testing;

class FileCommands : public FileCommandTest {
  protected:
    FileCommands() {
        Make("README.TXT", "the readme");
        Make("NOTES.TXT", "some notes");
        Make("SECRET.TXT", "hidden");
        Make("LOCKED.TXT", "locked");
        ReadOnly(C("LOCKED.TXT"));
        MakeDirectory("DOCS");
        Make("DOCS/INSIDE.TXT", "inside");
        hidden = pc.dos.SetAttributes("SECRET.TXT", 0x22).ok();
        Show();
    }
    // Each name typed at Erase's prompt is "File not found" and changes nothing on the host.
    void ExpectEraseFindsNothing(std::initializer_list<const char*> names) {
        const auto before = HostNames(pc.driveC.Path());
        for (const char* name : names) {
            SCOPED_TRACE(name);
            PutCursorOnName("DOCS");
            RunUntilItWaits(EraseCommand, std::string(name) + "<Enter>");
            EXPECT_EQ(MessageLine(), std::string("File not found - ") + kPressAnyKey);
            EXPECT_EQ(HostNames(pc.driveC.Path()), before);
            Show();
        }
    }

    bool hidden = false;  // where the file system keeps the hidden bit
};

TEST_F(FileCommands, EraseMarkedFilesAsksOnceAndRefusesReadOnlyOnes) {
    if (!hidden) {
        GTEST_SKIP() << "the file system here keeps no DOS attributes";
    }
    Mark("README.TXT");
    Mark("SECRET.TXT");
    Mark("LOCKED.TXT");
    RunUntilItWaits(EraseCommand, "");
    EXPECT_EQ(PromptLine(), "ERASE MARKED FILES? (Y/N) N");
    Show();
    Mark("README.TXT");
    Mark("SECRET.TXT");
    Mark("LOCKED.TXT");
    RunCommand(EraseCommand, "<Enter>");
    EXPECT_TRUE(fs::exists(C("README.TXT"))) << "the default N erases nothing";
    EXPECT_EQ(shell.entries.markedCount, 3);

    const size_t tones = Tones();
    RunCommand(EraseCommand, "y<Enter>");
    EXPECT_EQ(HostNames(pc.driveC.Path()),
              (std::vector<std::string>{"DOCS", "LOCKED.TXT", "NOTES.TXT"}))
        << "the hidden file goes, the read-only one stays";
    EXPECT_EQ(Tones(), tones + 1) << "one long tone for the refusal";
    EXPECT_EQ(shell.entries.markedCount, 0) << "the list is read again";
    EXPECT_EQ(CommandBarStart(), "Copy");
}

TEST_F(FileCommands, EraseByNameTakesNoWildcardsAndNoDirectories) {
    struct Case {
        const char* cursor;
        const char* prompt;
    };
    for (Case c : {Case{"README.TXT", "ERASE README.TXT"}, Case{"DOCS", "ERASE"}}) {
        PutCursorOnName(c.cursor);
        RunUntilItWaits(EraseCommand, "");
        EXPECT_EQ(PromptLine(), c.prompt);
        Show();
    }
    ExpectEraseFindsNothing({"*.*", "*.TXT", "READ?E.TXT", "NONE.TXT"});
    PutCursorOnName("DOCS");
    RunCommand(EraseCommand, "docs<Enter>");
    EXPECT_TRUE(fs::exists(C("DOCS/INSIDE.TXT"))) << "a directory is never erased";
    PutCursorOnName("README.TXT");
    RunCommand(EraseCommand, "<Enter>");
    EXPECT_FALSE(fs::exists(C("README.TXT")));
    PutCursorOnName("DOCS");
    RunCommand(EraseCommand, "docs\\inside.txt<Enter>");
    EXPECT_FALSE(fs::exists(C("DOCS/INSIDE.TXT"))) << "a path reaches another directory";
}

// A typed device name names the device, never a host file of that name; the file is listed and
// erased by its alias.
TEST_F(FileCommands, EraseOfADeviceNameLeavesTheHostFileOfThatName) {
    Make("NUL", "host nul");
    Make("lpt2.dat", "host lpt2");
    Show();
    ExpectEraseFindsNothing({"NUL", "nul.txt", "LPT2.DAT", "COM1", "CON"});
    EXPECT_EQ(Content(C("NUL")), "host nul");
    PutCursorOnName("NUL~1");
    RunCommand(EraseCommand, "<Enter>");
    EXPECT_FALSE(fs::exists(C("NUL"))) << "the alias reaches the host file";
    EXPECT_TRUE(fs::exists(C("lpt2.dat")));
}

TEST_F(FileCommands, RenamePromptsAndRefusalsThatChangeNothing) {
    PutCursorOnName("README.TXT");
    RunUntilItWaits(RenameCommand, "");
    EXPECT_EQ(PromptLine(), "RENAME README.TXT");
    PutCursorOnName("DOCS");
    RunUntilItWaits(RenameCommand, "");
    EXPECT_EQ(PromptLine(), "RENAME");
    Show();
    PutCursorOnName("README.TXT");
    RunCommand(RenameCommand, "<Esc>");
    EXPECT_TRUE(fs::exists(C("README.TXT")));

    const uint64_t readme = Digest(C("README.TXT"));
    const uint64_t notes = Digest(C("NOTES.TXT"));
    const auto before = HostNames(pc.driveC.Path());
    struct Case {
        const char* to;
        const char* report;
    };
    for (Case c :
         {Case{"NOTES.TXT", "File Creation Error - "}, Case{"notes.txt", "File Creation Error - "},
          Case{"A:NEW.TXT", "File Creation Error - "},
          Case{"LONGERNAME.TXT", "File Creation Error - "},
          Case{"BAD+NAME.TXT", "File Creation Error - "},
          Case{"NEW*.TXT", "File Creation Error - "}}) {
        SCOPED_TRACE(c.to);
        PutCursorOnName("README.TXT");
        RunUntilItWaits(RenameCommand, std::string(c.to) + "<Enter>");
        EXPECT_EQ(MessageLine(), std::string(c.report) + kPressAnyKey);
        EXPECT_EQ(HostNames(pc.driveC.Path()), before);
        EXPECT_EQ(Digest(C("README.TXT")), readme);
        EXPECT_EQ(Digest(C("NOTES.TXT")), notes);
        Show();
    }
    PutCursorOnName("DOCS");
    RunUntilItWaits(RenameCommand, "gone.txt<Enter>new.txt<Enter>");
    EXPECT_EQ(MessageLine(), std::string("File not found - ") + kPressAnyKey);
    Show();

    PutCursorOnName("README.TXT");
    RunCommand(RenameCommand, "INTRO.TXT<Enter>");
    EXPECT_EQ(Content(C("INTRO.TXT")), "the readme");
    EXPECT_NE(std::find(Listed().begin(), Listed().end(), "INTRO.TXT"), Listed().end());
    PutCursorOnName("INTRO.TXT");
    RunCommand(RenameCommand, "DOCS\\INTRO.TXT<Enter>");
    EXPECT_EQ(Content(C("DOCS/INTRO.TXT")), "the readme") << "moved within the drive";
}

TEST_F(FileCommands, MakeDirMakesTheTypedDirectoryNeverTheCompletedAnswer) {
    PutCursorOnName("DOCS");
    RunUntilItWaits(MakeDirCommand, "");
    EXPECT_EQ(PromptLine(), "MAKEDIR C:\\DOCS\\");
    Show();
    PutCursorOnName("README.TXT");
    RunUntilItWaits(MakeDirCommand, "");
    EXPECT_EQ(PromptLine(), "MAKEDIR");
    Show();

    PutCursorOnName("README.TXT");
    RunCommand(MakeDirCommand, "SUB\\<Enter>");
    EXPECT_TRUE(fs::is_directory(C("SUB")));
    EXPECT_FALSE(fs::exists(C("SUB/*.*")));
    EXPECT_NE(std::find(Listed().begin(), Listed().end(), "SUB"), Listed().end());

    PutCursorOnName("DOCS");
    RunCommand(MakeDirCommand, "DEEPER<Enter>");
    EXPECT_TRUE(fs::is_directory(C("DOCS/DEEPER"))) << "typed after the prefilled path";

    const auto before = HostNames(pc.driveC.Path());
    for (const char* name : {"SUB", "README.TXT", "*.*", "TOOLONGNAME", "A:", "NO\\SUCH\\DIR"}) {
        SCOPED_TRACE(name);
        PutCursorOnName("README.TXT");
        RunUntilItWaits(MakeDirCommand, std::string(name) + "<Enter>");
        EXPECT_EQ(MessageLine(), std::string("Cannot create subdir - ") + kPressAnyKey);
        EXPECT_EQ(HostNames(pc.driveC.Path()), before);
        Show();
    }
    PutCursorOnName("README.TXT");
    RunCommand(MakeDirCommand, "<Esc>");
    EXPECT_EQ(CommandBarStart(), "Copy");
}

}  // namespace
}  // namespace kestrelon
