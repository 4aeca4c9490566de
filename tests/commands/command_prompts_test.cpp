#include "commands/command_prompts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/services/dos_calls.h"
#include "resident/shell.h"
#include "tests/browser/dos_shell_pc.h"

namespace kestrelon {
namespace {

using shell_testing::DosShellPc;
using shell_testing::TypeKeys;

enum class Under : uint8_t { File, Directory, Nothing };

class CommandPrompts : public ::testing::Test {
  protected:
    CommandPrompts() {
        std::filesystem::create_directories(pc.driveC.Path() / "sub");
        EXPECT_TRUE(pc.dos.ChangeDirectory("\\SUB").ok());
    }

    void PutCursorOn(Under under) {
        entry = DirEntry{};
        entry.attrib = under == Under::Directory ? static_cast<uint8_t>(EntryAttribute::Directory)
                                                 : uint8_t{0};
        shell.list.currentEntry = under == Under::Nothing ? nullptr : &entry;
        std::string name = under == Under::File ? "README.TXT" : "DOCS";
        shell.list.currentName.fill('\0');
        if (under != Under::Nothing) {
            std::copy(name.begin(), name.end(), shell.list.currentName.begin());
        }
    }
    size_t Tones() { return pc.pc.Sound().Tones().size(); }
    screen_text::Page Page() const { return {pc.pc.machine.memory, shell.video.videoSegment}; }

    DosShellPc pc;
    Shell& shell = *pc.shell;
    DirEntry entry{};
};

TEST_F(CommandPrompts, FileNamePromptPrefillsTabAndShiftTab) {
    struct Case {
        Under under;
        const char* keys;
        PromptAnswer answer;
        const char* response;
    };
    const Case cases[] = {
        {Under::File, "<Enter>", PromptAnswer::Accepted, "README.TXT"},
        {Under::Directory, "<Tab><Enter>", PromptAnswer::Cancelled, ""},  // Tab keeps it empty
        {Under::Nothing, "<Tab><Enter>", PromptAnswer::Cancelled, ""},
        {Under::File, "<Tab><Enter>", PromptAnswer::Cancelled, ""},
        {Under::File, "<Tab><Tab><Enter>", PromptAnswer::Accepted, "README.TXT"},
        {Under::Directory, "x.c<Enter>", PromptAnswer::Accepted, "x.c"},
        {Under::File, "<Tab>new.txt<Enter>", PromptAnswer::Accepted, "new.txt"},
        {Under::File, "<ShiftTab><Enter>", PromptAnswer::Accepted, "C:\\SUB\\"},
        {Under::File, "<Esc>", PromptAnswer::Cancelled, ""},
        {Under::File, "<Up>", PromptAnswer::Cancelled, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        PutCursorOn(c.under);
        std::array<char, kResponseBufferSize> buffer{};
        TypeKeys(pc, c.keys);
        EXPECT_EQ(AskFileName(shell, "VIEW", buffer), c.answer);
        EXPECT_EQ(std::string(buffer.data()), c.response);
        EXPECT_TRUE(pc.keyboard.Done());
        if (c.answer == PromptAnswer::Cancelled) {
            EXPECT_EQ(Page().Text(22, 5, 8), "Copy") << "the command bar is back";
        } else {
            EXPECT_EQ(Page().Text(22, 4, 7), "VIEW") << "the command's prompt stays";
        }
    }
}

TEST_F(CommandPrompts, ShiftTabWithAPathLongerThanTheFieldSoundsTheToneAndKeepsTheField) {
    std::string deep = "\\SUB";
    for (const char* part :
         {"AAAAAAAA", "BBBBBBBB", "CCCCCCCC", "DDDDDDDD", "EEEEEEEE", "FFFFFFFF", "GGGG"}) {
        deep += std::string("\\") + part;
    }
    std::filesystem::create_directories(pc.driveC.Path() / "sub" / "AAAAAAAA" / "BBBBBBBB" /
                                        "CCCCCCCC" / "DDDDDDDD" / "EEEEEEEE" / "FFFFFFFF" / "GGGG");
    ASSERT_TRUE(pc.dos.ChangeDirectory(deep).ok());  // 3 + 62 characters, 66 with the backslash
    PutCursorOn(Under::File);
    std::array<char, kResponseBufferSize> buffer{};
    TypeKeys(pc, "<ShiftTab><Enter>");
    size_t before = Tones();
    EXPECT_EQ(AskFileName(shell, "VIEW", buffer), PromptAnswer::Accepted);
    EXPECT_EQ(std::string(buffer.data()), "README.TXT");
    EXPECT_EQ(Tones(), before + 1);
}

TEST_F(CommandPrompts, YesNoAnswerStartsAsTheDefaultRightAfterTheQuestion) {
    struct Case {
        char defaultAnswer;
        const char* keys;
        YesNo answer;
    };
    const Case cases[] = {
        {'N', "<Enter>", YesNo::No},   {'N', "y<Enter>", YesNo::Yes}, {'N', "<Esc>", YesNo::No},
        {'N', "Y<Space>", YesNo::Yes}, {'Y', "<Enter>", YesNo::Yes},  {'Y', "n<Tab>", YesNo::No},
        {'Y', "<Down>", YesNo::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        TypeKeys(pc, c.keys);
        EXPECT_EQ(ConfirmYesNo(shell, "ERASE MARKED FILES? (Y/N) ", c.defaultAnswer), c.answer);
        EXPECT_TRUE(pc.keyboard.Done());
    }
    TypeKeys(pc, "<Enter>");
    ConfirmYesNo(shell, "HIDE FILE? (Y/N) ", 'N');
    EXPECT_EQ(Page().Text(22, 4, 22), "HIDE FILE? (Y/N) N ");
    EXPECT_EQ(Page().Attr(22, 21), 0x1E) << "the answer in the question's colour";
    EXPECT_EQ(Page().Attr(22, 22), 0x17) << "the rest of the prompt line blank";
}

TEST_F(CommandPrompts, DrivePromptOffersTheLastChoiceAndTakesOnlyDrivesDosHas) {
    shell.draw.windowRect = ScreenRect{ScreenPos{0, 38}, ScreenPos{9, 70}};
    DriveChoice choice{};
    struct Step {
        const char* keys;
        DriveAnswerKind kind;
        char letter;
        size_t tones;
    };
    const Step steps[] = {
        {"<Enter>", DriveAnswerKind::Changed, 'C', 0},       // empty at first: the current drive
        {"<Enter>", DriveAnswerKind::Same, 'C', 0},          // the same letter again
        {"a<Enter>", DriveAnswerKind::Changed, 'A', 0},      // lower case taken as upper
        {"q<Enter><Enter>", DriveAnswerKind::Same, 'A', 1},  // no drive Q: the tone, A again
        {"1<Enter>c<Enter>", DriveAnswerKind::Changed, 'C', 1},  // not a letter
        {"<Esc>", DriveAnswerKind::Cancelled, 0, 0},
        {"<Enter>", DriveAnswerKind::Changed, 'C', 0},  // after Esc the current drive again
        {"<Up>", DriveAnswerKind::Same, 'C', 0},        // an emptied field: the current drive
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keys);
        TypeKeys(pc, step.keys);
        size_t before = Tones();
        DriveAnswer answer = AskDrive(shell, choice);
        EXPECT_TRUE(pc.keyboard.Done());
        EXPECT_EQ(answer.kind, step.kind);
        EXPECT_EQ(Tones() - before, step.tones);
        if (step.kind != DriveAnswerKind::Cancelled) {
            EXPECT_EQ(answer.letter, step.letter);
            EXPECT_EQ(shell.prompts.lastDriveLetter, step.letter);
            EXPECT_EQ(DosCurrentDrive(shell.services), step.letter - 'A');
            EXPECT_EQ(choice[0], step.letter) << "kept for the next use";
        } else {
            EXPECT_EQ(choice[0], '\0');
        }
    }
    EXPECT_EQ(Page().Text(1, 40, 47), "Drive? C");
    EXPECT_EQ(Page().Attr(1, 47), shell.video.attrWindow);
}

}  // namespace
}  // namespace kestrelon
