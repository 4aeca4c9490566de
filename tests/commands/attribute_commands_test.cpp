// Hide/Unhide and Protect/Unprotect over the real DOS kernel: the question by the entry's bit,
// the attribute on the host file afterwards and the letters of the information line; answers
// that change nothing; directories and an empty list; a file system that refuses extended
// attributes; a file gone since the list was read.
#include "commands/attribute_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/browser/list_fixture.h"
#include "tests/dos/file_system_mount.h"

namespace kestrelon {
namespace {

using shell_testing::ListFixture;
using shell_testing::OutOfKeys;

// These are the DOS attribute bits as the kernel returns them. A file just made carries only 0x20,
// archive, so a hidden one reads 0x22 and one both hidden and read-only reads 0x23.
constexpr uint8_t kReadOnly = 0x01;
constexpr uint8_t kHidden = 0x02;

enum class Command : uint8_t { Hide, Protect };

// Lets the tables below name a command as data. Any value but Hide runs Protect.
void RunCommand(Shell& shell, Command command) {
    if (command == Command::Hide) {
        HideCommand(shell);
    } else {
        ProtectCommand(shell);
    }
}

class AttributeCommands : public ListFixture {
  protected:
    // The listing of the current directory with the cursor on the named entry.
    void ShowWithCursorOn(std::string_view name) {
        Show();
        // Only the slots of the page shown are searched, so the wanted entry must be on that page.
        // A slot may be without an entry, hence the null check before its name is formatted.
        for (uint16_t slot = 0; slot < shell.pageGrid.slots.size(); ++slot) {
            const DirEntry* entry = shell.pageGrid.EntryAt(slot);
            if (entry != nullptr && FormatEntryName(*entry) == name) {
                // The bar is hidden while the cursor still stands on its old slot and shown once
                // it has moved; the other way round the old slot would keep the highlight.
                HideCursorBar(shell);
                SetCursorSlot(shell, slot);
                ShowCursorBar(shell);
                return;
            }
        }
        // FAIL returns from this helper only, not from the test that called it, so the checks
        // after the call still run with the cursor elsewhere.
        FAIL() << "no entry " << name;
    }
    // The name is taken relative to the DOS current directory, while C() builds a host path from
    // the root of drive C.
    uint8_t DosAttributes(std::string_view name) { return pc.dos.GetAttributes(name).value(); }
    std::string InfoLineShown() { return Page().Text(2, 2, 75); }
    std::filesystem::path C(std::string_view name) { return pc.driveC.Path() / name; }
};

TEST_F(AttributeCommands, AskByTheEntrysBitAndTurnItTheOtherWay) {
    pc.MakeFile(C("PLAIN.TXT"), "p");
    pc.MakeFile(C("HIDDEN.TXT"), "h");
    pc.MakeFile(C("LOCKED.TXT"), "l");
    // 0x22 is hidden with archive, so Hide must offer to unhide this file and leave 0x20 behind.
    ASSERT_TRUE(pc.dos.SetAttributes("HIDDEN.TXT", 0x22).ok());
    // Mode 0440 has no write bit, which is what DOS sees as read-only; that alone must make
    // Protect ask its opposite question.
    std::filesystem::permissions(
        C("LOCKED.TXT"), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    struct Case {
        Command command;
        const char* file;
        const char* question;  // with the answer offered after it
        uint8_t bit;
        bool setAfter;
        const char* letters;  // on the information line afterwards
    };
    // The order matters for PLAIN.TXT, which appears twice: Hide takes it from 0x20 to 0x22 and
    // Protect later to 0x23, which is why its last letters show both P and H in capitals.
    const Case cases[] = {
        {Command::Hide, "PLAIN.TXT", "HIDE FILE? (Y/N) Y", kHidden, true, " pHsvdA "},
        {Command::Hide, "HIDDEN.TXT", "UNHIDE FILE? (Y/N) Y", kHidden, false, " phsvdA "},
        {Command::Protect, "PLAIN.TXT", "PROTECT FILE? (Y/N) Y", kReadOnly, true, " PHsvdA "},
        {Command::Protect, "LOCKED.TXT", "UNPROTECT FILE? (Y/N) Y", kReadOnly, false, " phsvdA "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        ShowWithCursorOn(c.file);
        const uint8_t before = DosAttributes(c.file);
        // With no key queued the command throws where it waits for the answer, which leaves the
        // question on the screen to be read.
        EXPECT_THROW(RunCommand(shell, c.command), OutOfKeys);  // stops at the answer
        const std::string question(c.question);
        // Text takes its first and last column inclusive. "HIDE FILE? (Y/N) Y" has 18 characters,
        // so it fills columns 4 to 21, and 3 + 18 gives the 21.
        EXPECT_EQ(Page().Text(22, 4, 3 + static_cast<int>(question.size())), question);
        EXPECT_EQ(Page().Attr(22, 4), 0x1E);

        // The run above was broken off at its prompt, so the list is shown afresh before the
        // command is run to its end.
        ShowWithCursorOn(c.file);
        Type("<Enter>");
        RunCommand(shell, c.command);
        EXPECT_TRUE(pc.keyboard.Done());
        const uint8_t after = DosAttributes(c.file);
        EXPECT_EQ((after & c.bit) != 0, c.setAfter);
        EXPECT_EQ(after & ~c.bit, before & ~c.bit) << "the other bits as they were";
        // The entry's byte can hold more than the DOS attributes, such as the mark flag, so only
        // its six low bits are compared.
        EXPECT_EQ(shell.list.currentEntry->attrib & 0x3F, after) << "the entry follows";
        EXPECT_NE(InfoLineShown().find(c.letters), std::string::npos) << InfoLineShown();
        EXPECT_EQ(Page().Text(22, 5, 8), "Copy") << "the command bar is back";
        EXPECT_EQ(Tones(), 0u);
    }
    // On the host: read-only is the owner's write bit, hidden the stored attribute.
    struct stat info {};
    ASSERT_EQ(stat(C("PLAIN.TXT").c_str(), &info), 0);
    // Protecting must clear the write bits of owner, group and others alike, while unprotecting is
    // only checked to give the owner's back.
    EXPECT_EQ(info.st_mode & 0222, 0u);
    ASSERT_EQ(stat(C("LOCKED.TXT").c_str(), &info), 0);
    EXPECT_NE(info.st_mode & S_IWUSR, 0u);
    EXPECT_EQ(DosAttributes("PLAIN.TXT") & kHidden, kHidden);
    EXPECT_EQ(DosAttributes("HIDDEN.TXT") & kHidden, 0);
}

TEST_F(AttributeCommands, NoEscAndAnEmptyAnswerChangeNothing) {
    pc.MakeFile(C("PLAIN.TXT"), "p");
    for (Command command : {Command::Hide, Command::Protect}) {
        // The prompt offers Y, so each of these must turn that offer down: a typed n, two keys
        // that leave the prompt, and a letter that is neither Y nor N.
        for (const char* keys : {"n<Enter>", "<Esc>", "<Up>", "x<Enter>"}) {
            SCOPED_TRACE(keys);
            ShowWithCursorOn("PLAIN.TXT");
            const uint8_t entryBefore = shell.list.currentEntry->attrib;
            Type(keys);
            RunCommand(shell, command);
            EXPECT_TRUE(pc.keyboard.Done());
            EXPECT_EQ(DosAttributes("PLAIN.TXT"), 0x20);
            EXPECT_EQ(shell.list.currentEntry->attrib, entryBefore);
            EXPECT_EQ(Page().Text(22, 5, 8), "Copy");
        }
    }
}

TEST_F(AttributeCommands, AMarkedFileKeepsItsMark) {
    pc.MakeFile(C("PLAIN.TXT"), "p");
    ShowWithCursorOn("PLAIN.TXT");
    // The mark shares the byte with the attributes. Writing the new attributes over the whole byte
    // would lose it, so the command must change its own bit alone.
    shell.list.currentEntry->attrib |= kMarkFlag;
    Type("<Enter>");
    HideCommand(shell);
    EXPECT_EQ(shell.list.currentEntry->attrib, kMarkFlag | 0x22);
}

TEST_F(AttributeCommands, DirectoriesAndAnEmptyListAreLeftAlone) {
    std::filesystem::create_directories(C("SUB"));
    ShowWithCursorOn("SUB");
    const uint8_t before = DosAttributes("SUB");
    // Characters and colours of all 25 rows are kept, so even a redrawn cursor bar or a prompt in
    // another colour would show as a difference.
    const std::vector<std::string> screen = [&] {
        std::vector<std::string> rows;
        for (int row = 0; row < 25; ++row) {
            rows.push_back(Page().Text(row) + Page().Attrs(row));
        }
        return rows;
    }();
    for (Command command : {Command::Hide, Command::Protect}) {
        RunCommand(shell, command);  // no question: no key is read
        EXPECT_EQ(DosAttributes("SUB"), before);
        for (int row = 0; row < 25; ++row) {
            EXPECT_EQ(Page().Text(row) + Page().Attrs(row), screen[static_cast<size_t>(row)]);
        }
    }

    // SUB was the only entry, so the root now lists nothing and both commands must return without
    // a question, a tone or an entry to work on.
    std::filesystem::remove_all(C("SUB"));
    ASSERT_TRUE(pc.dos.ChangeDirectory("\\").ok());
    Show();
    ASSERT_EQ(shell.entries.entryCount, 0);
    for (Command command : {Command::Hide, Command::Protect}) {
        RunCommand(shell, command);
    }
    EXPECT_EQ(Tones(), 0u);
}

TEST_F(AttributeCommands, AFileSystemThatRefusesExtendedAttributesIsNeverShownHidden) {
    std::filesystem::create_directories(C("ram"));
    // The hidden bit is stored as an extended attribute, which ramfs does not take. Mounting needs
    // rights the test may lack, and then it is skipped.
    testing::PrivateMount ramfs(C("ram"), "ramfs");
    if (!ramfs.Mounted()) {
        GTEST_SKIP() << ramfs.Why();
    }
    pc.MakeFile(C("ram/FILE.TXT"), "x");
    ASSERT_TRUE(pc.dos.ChangeDirectory("\\RAM").ok());
    ShowWithCursorOn("FILE.TXT");
    const std::string infoBefore = InfoLineShown();
    Type("<Enter>");
    HideCommand(shell);
    EXPECT_TRUE(pc.keyboard.Done());
    ASSERT_EQ(pc.pc.Sound().Tones().size(), 1u);
    EXPECT_EQ(pc.pc.Sound().Tones()[0].lengthMs, 480u) << "the long tone: refused";
    EXPECT_EQ(DosAttributes("FILE.TXT") & kHidden, 0);
    // The entry may change only after DOS has accepted the new attribute; otherwise the list would
    // show a file as hidden that is not.
    EXPECT_EQ(shell.list.currentEntry->attrib & kHidden, 0) << "not shown as done";
    EXPECT_EQ(InfoLineShown(), infoBefore);

    // Read-only needs no stored attribute: the same file system takes it.
    Type("<Enter>");
    ProtectCommand(shell);
    EXPECT_EQ(DosAttributes("FILE.TXT") & kReadOnly, kReadOnly);
    EXPECT_EQ(shell.list.currentEntry->attrib & kReadOnly, kReadOnly);
}

TEST_F(AttributeCommands, AFileGoneSinceTheListWasReadIsReportedNotFound) {
    pc.MakeFile(C("GONE.TXT"), "g");
    ShowWithCursorOn("GONE.TXT");
    // Removed behind the shell's back: the entry is still in the list, so the command asks its
    // question and fails only when it sets the attribute.
    std::filesystem::remove(C("GONE.TXT"));
    Type("<Enter>");
    // Enter answers the question and nothing is left for the report, so the throw leaves the
    // message on the screen. The second run below adds an x as that key.
    EXPECT_THROW(ProtectCommand(shell), OutOfKeys);  // the report waits for its key
    EXPECT_EQ(Page().Text(24, 16, 63), "File not found - Press any key to return to menu");
    Type("<Enter>x");
    ProtectCommand(shell);
    EXPECT_EQ(Page().Text(22, 5, 8), "Copy");
    EXPECT_NE(Page().Text(24).find("Kestrelon - Press <Alt> <F10> for help"), std::string::npos)
        << "the status line is back";
    EXPECT_EQ(shell.list.currentEntry->attrib & kReadOnly, 0);
}

}  // namespace
}  // namespace kestrelon
