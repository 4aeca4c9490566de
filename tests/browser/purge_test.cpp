/*
 * Checks the Purge command, which asks for a drive and a filespec, offers the matching files one
 * by one, deletes those answered with Y and shows a count. The key scripts follow that order:
 * Enter for the drive, the filespec and Enter, an answer for each file offered, and a last key for
 * the closing prompt. A script without the last key stops with the window still on the screen, so
 * its lines can be read; with it the command returns, and the tests look at the list and the
 * restored state. Deletions are checked on the host's files, not in the shell's table.
 */
#include "browser/purge.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "browser/paths.h"
#include "platform/services/dos_calls.h"
#include "tests/browser/list_fixture.h"

namespace kestrelon {
namespace {

using shell_testing::ListFixture;
using shell_testing::OutOfKeys;
using shell_testing::TypeKeys;

namespace fs = std::filesystem;

class Purge : public ListFixture {
  protected:
    // KEEP.TXT is the file that *.BAK must pass over. The four files also explain the four answers
    // given to *.* below.
    Purge() {
        for (const char* name : {"A.BAK", "B.BAK", "C.BAK", "KEEP.TXT"}) {
            pc.MakeFile(pc.driveC.Path() / name, "data");
        }
    }
    bool OnC(const char* name) const { return fs::exists(pc.driveC.Path() / name); }
    // Names from the shell's table in display order. Compared with the files on the drive they
    // tell whether the list was read again.
    std::vector<std::string> ListedNames() {
        std::vector<std::string> names;
        for (uint16_t i = 0; i < shell.entries.entryCount; ++i) {
            names.push_back(FormatEntryName(*shell.entries.entryOrder[i]));
        }
        return names;
    }
    // Runs Purge over the keys typed; the last key wait (the closing prompt, when no key is
    // typed for it) ends the run with the window still on the screen.
    void PurgeUpToClosingPrompt(std::string_view keys) {
        TypeKeys(pc, keys);
        EXPECT_THROW(PurgeCommand(shell), OutOfKeys);
    }
};

// The right edge stays at column 73. The title needs the path's length plus two frame characters
// on either side, so the left edge is 70 minus the length, held between 0 and 33: 38 gives 32, 50
// gives 20, and 90 would be negative and gives 0.
TEST(PurgeGeometry, LeftEdgeMovesLeftByWhatThePathNeeds) {
    struct Case {
        size_t pathLength;
        uint8_t left;
    };
    for (const Case& c :
         {Case{3, 33}, Case{37, 33}, Case{38, 32}, Case{50, 20}, Case{66, 4}, Case{90, 0}}) {
        EXPECT_EQ(PurgeLeftEdge(c.pathLength), c.left) << c.pathLength;
    }
}

// A search returns bare names, so the deletion needs the part of the spec up to its last backslash
// or colon in front of them. Without it the name would be looked up in the current directory.
TEST(PurgeGeometry, DeletionPrefixIsWhereTheSearchLooked) {
    struct Case {
        const char* spec;
        const char* prefix;
    };
    for (const Case& c :
         {Case{"*.BAK", ""}, Case{"A:*.BAK", "A:"}, Case{"D:\\*.BAK", "D:\\"},
          Case{"D:\\TMP\\*.BAK", "D:\\TMP\\"}, Case{"SUB\\X.*", "SUB\\"}, Case{"\\*.*", "\\"}}) {
        EXPECT_EQ(SpecPrefix(c.spec), c.prefix) << c.spec;
    }
}

TEST_F(Purge, YesNoYesDeletesTwoAndShowsTheCount) {
    Show();
    // Enter accepts the drive offered, then y, n and y answer A.BAK, B.BAK and C.BAK in turn.
    PurgeUpToClosingPrompt("<Enter>*.BAK<Enter>yny");
    EXPECT_FALSE(OnC("A.BAK"));
    EXPECT_TRUE(OnC("B.BAK"));
    EXPECT_FALSE(OnC("C.BAK"));
    EXPECT_TRUE(OnC("KEEP.TXT"));
    // The lines scroll upwards. New ones appear at the bottom, so three files and the count end on
    // rows 11 to 14, above the frame's last row 15.
    const std::vector<std::string> expected = {
        "╔═C:\\═══════════════════════════════════╗", "║                                       ║",
        "║                                       ║",  "║                                       ║",
        "║                                       ║",  "║                                       ║",
        "║                                       ║",  "║                                       ║",
        "║                                       ║",  "║                                       ║",
        "║                                       ║",  "║ A.BAK        Delete? (Y/N) Yes        ║",
        "║ B.BAK        Delete? (Y/N) No         ║",  "║ C.BAK        Delete? (Y/N) Yes        ║",
        "║ 2 Files PURGEd                        ║",  "╚═Press any key to return to menu═══════╝",
    };
    std::vector<std::string> shown;
    for (int row = 0; row <= 15; ++row) {
        shown.push_back(Page().Text(row, 33, 73));
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(Page().Attrs(14, 33, 73), std::string(41, 'r')) << "4Fh";
    EXPECT_EQ(Page().Attr(0, 35), 0x4E) << "titles in 4Eh";
}

TEST_F(Purge, AfterADeletionTheListIsReadAgainAndTheColoursComeBack) {
    Show();
    // Purge changes the window colour while it runs; this is the value it has to put back.
    const uint8_t window = shell.video.attrWindow;
    TypeKeys(pc, "<Enter>*.BAK<Enter>yny<Enter>");
    PurgeCommand(shell);
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"B.BAK", "KEEP.TXT"}));
    EXPECT_EQ(shell.video.attrWindow, window);
    EXPECT_EQ(shell.purge.purgeCount, 2);
}

TEST_F(Purge, EscAtTheSecondFileEndsTheOffersAndKeepsTheFirstAnswer) {
    Show();
    PurgeUpToClosingPrompt("<Enter>*.BAK<Enter>y<Esc>");
    EXPECT_FALSE(OnC("A.BAK"));
    EXPECT_TRUE(OnC("B.BAK"));
    EXPECT_TRUE(OnC("C.BAK")) << "never offered";
    // C.BAK has no line, so A.BAK stands one row lower than in a run with three offers. The file
    // at which Esc was pressed is shown as answered No.
    EXPECT_EQ(Page().Text(12, 35, 65), "A.BAK        Delete? (Y/N) Yes ");
    EXPECT_EQ(Page().Text(13, 35, 65), "B.BAK        Delete? (Y/N) No  ");
    EXPECT_EQ(Page().Text(14, 35, 50), "1 Files PURGEd  ");
}

TEST_F(Purge, NothingDeletedRedrawsTheListWithoutReadingItAgain) {
    Show();
    PutCursor(0, 2);
    const uint16_t slot = shell.list.cursorSlot;
    pc.MakeFile(pc.driveC.Path() / "LATE.TXT");  // a re-read would show it
    TypeKeys(pc, "<Enter>*.BAK<Enter>nnn<Enter>");
    PurgeCommand(shell);
    EXPECT_EQ(shell.purge.purgeCount, 0);
    // With nothing deleted the old table is still right, so the cursor stays on its entry.
    // LATE.TXT missing from the four names proves that no reading took place.
    EXPECT_EQ(shell.list.cursorSlot, slot);
    EXPECT_EQ(ListedNames().size(), 4u);
}

TEST_F(Purge, NoMatchCountsNoneAndCancelsKeepTheList) {
    Show();
    // A filespec without a match is no error: the window goes straight to a count of 0 and the
    // closing prompt.
    PurgeUpToClosingPrompt("<Enter>*.ZZZ<Enter>");
    EXPECT_EQ(Page().Text(14, 35, 48), "0 Files PURGEd");

    // Esc at the drive, and an emptied filespec, close the window with nothing done.
    for (const char* keys : {"<Esc>", "<Enter><Esc>", "<Enter><Up>"}) {
        Show();
        PutCursor(0, 1);
        TypeKeys(pc, keys);
        PurgeCommand(shell);
        EXPECT_TRUE(OnC("A.BAK")) << keys;
        EXPECT_EQ(Cursor(), (shell_testing::Cell{0, 1})) << keys;
        // The keys are used up and no OutOfKeys came out of the command, so a cancelled Purge
        // shows no closing prompt.
        EXPECT_TRUE(pc.keyboard.Done()) << keys;
    }
}

TEST_F(Purge, FilespecOffersTheDefaultFirstAndThePreviousAnswerLater) {
    Show();
    PurgeUpToClosingPrompt("<Enter><Enter>nnnn");  // *.* offers all four files
    EXPECT_EQ(Page().Text(14, 35, 48), "0 Files PURGEd");
    EXPECT_EQ(std::string(shell.purge.purgeSpec.data()), "*.*");

    Show();
    PurgeUpToClosingPrompt("<Enter>c:\\*.bak<Enter>nnn");
    // A spec with a backslash keeps only its directory for the next Purge.
    EXPECT_EQ(std::string(shell.purge.purgeSpec.data()), "c:\\");
    Show();
    PurgeUpToClosingPrompt("<Enter><Right><Right><Right>*.txt<Enter>n");
    EXPECT_EQ(Page().Text(13, 35, 43), "KEEP.TXT ");
}

TEST_F(Purge, SpecOfTheRootFromASubdirectoryDeletesThereAndListsTheSubdirectoryAgain) {
    // OLD.BAK exists in the root and in WORK, so a deletion by bare name would remove the wrong
    // one. A single y is enough because the search covers the root alone.
    fs::create_directories(pc.driveD.Path() / "WORK");
    pc.MakeFile(pc.driveD.Path() / "OLD.BAK");
    pc.MakeFile(pc.driveD.Path() / "WORK" / "OLD.BAK");
    pc.MakeFile(pc.driveD.Path() / "WORK" / "NOTES.TXT");
    ASSERT_EQ(ChangePath(shell, "D:\\WORK"), PathChange::Changed);
    Show();
    TypeKeys(pc, "<Enter>D:\\*.BAK<Enter>y<Enter>");
    PurgeCommand(shell);
    EXPECT_FALSE(fs::exists(pc.driveD.Path() / "OLD.BAK"));
    EXPECT_TRUE(fs::exists(pc.driveD.Path() / "WORK" / "OLD.BAK"));
    EXPECT_EQ(GetCurrentPath(shell), "D:\\WORK");
    // The list is read again for the current directory, not for the one that was purged.
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{".", "NOTES.TXT", "OLD.BAK"}));
}

TEST_F(Purge, ASpecNamingAnotherDriveDeletesOnThatDrive) {
    // The found name alone would be deleted in C:'s current directory, where a file of the
    // same name waits.
    pc.MakeFile(pc.driveA.Path() / "A.BAK");
    Show();
    // The first Enter accepts the drive offered, but the A: in the filespec decides where the
    // search and the deletion take place.
    TypeKeys(pc, "<Enter>A:*.BAK<Enter>y<Enter>");
    PurgeCommand(shell);
    EXPECT_FALSE(fs::exists(pc.driveA.Path() / "A.BAK"));
    EXPECT_TRUE(OnC("A.BAK"));
    EXPECT_EQ(GetCurrentPath(shell), "C:\\");
}

TEST_F(Purge, HiddenAndSystemFilesAreOfferedDirectoriesNever) {
    fs::create_directories(pc.driveC.Path() / "DIR.BAK");
    pc.MakeFile(pc.driveC.Path() / ".dot.bak");  // a dot name is hidden
    ASSERT_TRUE(pc.dos.SetAttributes("C:\\B.BAK", 0x04).ok()) << "system";
    Show();
    // Four answers for four files: a DIR.BAK on offer would use one up and push the expected lines
    // a row higher.
    PurgeUpToClosingPrompt("<Enter>*.BAK<Enter>nnnn");
    std::vector<std::string> offered;
    for (int row = 10; row <= 13; ++row) {
        offered.push_back(Page().Text(row, 35, 46));
    }
    // DOS sees the host's .dot.bak under the short name DOT~1.BAK, and its hidden attribute does
    // not keep it from being offered.
    EXPECT_EQ(offered, (std::vector<std::string>{"A.BAK       ", "B.BAK       ", "C.BAK       ",
                                                 "DOT~1.BAK   "}));
    EXPECT_EQ(Page().Text(14, 35, 48), "0 Files PURGEd");
}

TEST_F(Purge, ReadOnlyFileIsRefusedAndNotCounted) {
    // Attribute bit 01h is read-only, which makes DOS refuse the deletion.
    ASSERT_TRUE(pc.dos.SetAttributes("C:\\B.BAK", 0x01).ok());
    Show();
    const size_t tones = Tones();
    PurgeUpToClosingPrompt("<Enter>*.BAK<Enter>yyy");
    EXPECT_TRUE(OnC("B.BAK"));
    EXPECT_FALSE(OnC("A.BAK"));
    EXPECT_FALSE(OnC("C.BAK"));
    // The answer was y, but the line shows what happened: after the refusal it reads No, and the
    // count leaves this file out.
    EXPECT_EQ(Page().Text(12, 35, 65), "B.BAK        Delete? (Y/N) No  ");
    EXPECT_EQ(Page().Text(14, 35, 48), "2 Files PURGEd");
    EXPECT_EQ(Tones() - tones, 2u) << "the long tone of the refusal and the closing tone";
}

TEST_F(Purge, LongPathMovesTheWindowAndEveryItemWithIt) {
    // C:\ and 47 characters of directory: a path of 50.
    const std::string directory = "ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\AB";
    // Five names of 8 with their backslashes make 45, and AB brings it to 47. The columns below
    // depend on this sum, so a changed name stops the test here.
    ASSERT_EQ(directory.size(), 47u);
    fs::create_directories(pc.driveC.Path() / "ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/AB");
    pc.MakeFile(pc.driveC.Path() / "ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/AB/X.BAK");
    ASSERT_EQ(ChangePath(shell, "C:\\" + directory), PathChange::Changed);
    Show();
    PurgeUpToClosingPrompt("<Enter>*.BAK<Enter>n");
    // A path of 50 puts the left edge at 70 - 50 = 20. The title then takes 54 columns, 20 to 73,
    // and the other lines begin at the same edge.
    EXPECT_EQ(Page().Text(0, 20, 73), "╔═C:\\" + directory + "═╗");
    EXPECT_EQ(Page().Text(13, 20, 52), "║ X.BAK        Delete? (Y/N) No  ");
    EXPECT_EQ(Page().Text(14, 20, 36), "║ 0 Files PURGEd ");
    EXPECT_EQ(Page().Text(15, 20, 24), "╚═Pre");
    EXPECT_EQ(Page().Attr(5, 19), 0x17) << "the list's frame is left of the window";
}

}  // namespace
}  // namespace kestrelon
