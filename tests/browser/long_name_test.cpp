// The long name of the entry under the cursor bar on row 24, over a real temporary drive: an
// alias shows its host name, a name that differs only in case shows the status text, other
// characters come in code page 437 or as the stand-in, and the setting off keeps the status
// text. DOS is asked once for each entry the bar comes to.
#include "browser/long_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "browser/paths.h"
#include "tests/browser/list_fixture.h"

namespace kestrelon {
namespace {

using shell_testing::ListFixture;

constexpr std::string_view kStatusText = "Kestrelon - Press <Alt> <F10> for help";
constexpr FarPtr kQueryCounter{0xE000, 0x0100};

class LongNameTest : public ListFixture {
  protected:
    // Counts the 71h calls on their way to DOS.
    void CountQueries() {
        Machine& machine = pc.pc.machine;
        const FarPtr dos = machine.GetVector(0x21);
        machine.PlaceHandler(kQueryCounter, [this, dos](Machine& m) {
            if (m.cpu.ax.High() == 0x71) {
                ++queries;
            }
            m.Jump(dos);
        });
        machine.SetVector(0x21, kQueryCounter);
    }

    // Row 24 as glyphs, trailing blanks dropped (the text starts where it is centred).
    std::string MessageLine() {
        std::string text = Page().Text(24, 2, 77);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    // A text of UTF-8 glyphs where ShowMessageLine puts it: column (80 - length) / 2.
    std::string Centred(std::string_view text) {
        const auto glyphs = static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
            return (static_cast<uint8_t>(c) & 0xC0) != 0x80;
        }));
        return std::string((80 - glyphs) / 2 - 2, ' ') + std::string(text);
    }

    // Row 24 for every entry of the page, by the 8.3 name the list shows.
    std::map<std::string, std::string> LinesByEntry() {
        std::map<std::string, std::string> lines;
        for (uint16_t slot = 0; slot < kGridSlots; ++slot) {
            if (shell.pageGrid.EntryAt(slot) == nullptr) {
                continue;
            }
            HideCursorBar(shell);
            SetCursorSlot(shell, slot);
            ShowCursorBar(shell);
            lines[shell.list.currentName.data()] = MessageLine();
            EXPECT_EQ(Page().Attrs(24, 2, 77), std::string(76, 'w')) << "the status line's 70h";
        }
        return lines;
    }

    int queries = 0;
};

TEST_F(LongNameTest, RowTwentyFourShowsTheHostNameTheEightThreeNameHides) {
    const std::string longest = "A" + std::string(90, 'x') + ".txt";
    for (std::string name :
         {"clang-format-14", "clang-format-15", "ReadMe.txt", "PLAIN.TXT",
          "caf\xC3\xA9 cr\xC3\xA8me.txt", "\xE6\x97\xA5\xE6\x9C\xAC.txt", "Zeta Report.doc"}) {
        pc.MakeFile(pc.driveC.Path() / name);
    }
    pc.MakeFile(pc.driveC.Path() / longest);
    Show();
    const std::map<std::string, std::string> expected = {
        {"CLANG-~1", Centred("clang-format-14")},
        {"CLANG-~2", Centred("clang-format-15")},
        {"README.TXT", Centred(kStatusText)},  // only the case differs
        {"PLAIN.TXT", Centred(kStatusText)},
        {"CAF_CR~1.TXT", Centred("café crème.txt")},
        {"__~1.TXT", Centred("??.txt")},  // no CP437 glyph: the stand-in
        {"ZETARE~1.DOC", Centred("Zeta Report.doc")},
        {"AXXXXX~1.TXT", longest.substr(0, 76)},  // cut to columns 2..77
    };
    EXPECT_EQ(LinesByEntry(), expected);
}

TEST_F(LongNameTest, WithTheSettingOffTheStatusTextStaysAndDosIsNotAsked) {
    pc.MakeFile(pc.driveC.Path() / "clang-format-14");
    pc.MakeFile(pc.driveC.Path() / "Zeta Report.doc");
    shell.longNames.setting = LongNames::Off;
    CountQueries();
    Show();
    for (const auto& [name, line] : LinesByEntry()) {
        EXPECT_EQ(line, Centred(kStatusText)) << name;
    }
    EXPECT_EQ(queries, 0);
}

TEST_F(LongNameTest, OneQueryForEachEntryTheBarComesTo) {
    for (const char* name : {"alpha beta.txt", "gamma delta.txt", "PLAIN.TXT"}) {
        pc.MakeFile(pc.driveC.Path() / name);
    }
    CountQueries();
    Show();
    EXPECT_EQ(queries, 1) << "the first bar";
    EXPECT_EQ(MessageLine(), Centred("alpha beta.txt"));

    Press(ScanNumber(KeyScan::Right));
    Browse();  // the move, then a key the list hands back: the bar is drawn twice
    EXPECT_EQ(queries, 2);
    EXPECT_EQ(MessageLine(), Centred("gamma delta.txt"));
    Press(ScanNumber(KeyScan::Right));
    Browse();
    EXPECT_EQ(queries, 3);
    EXPECT_EQ(MessageLine(), Centred(kStatusText)) << "an 8.3 name brings the status text back";
    ShowCursorBar(shell);
    EXPECT_EQ(queries, 3) << "the same entry asks nothing";

    ReadDirectory(shell);
    EXPECT_EQ(queries, 4) << "a new reading asks again";
    EXPECT_EQ(MessageLine(), Centred("alpha beta.txt"));
}

TEST_F(LongNameTest, TheLastNameOfTheLongPathInASubdirectoryAndAfterDir) {
    std::filesystem::create_directories(pc.driveC.Path() / "My Documents");
    pc.MakeFile(pc.driveC.Path() / "My Documents" / "Quarterly Report.txt");
    ASSERT_EQ(ChangePath(shell, "C:\\MYDOCU~1"), PathChange::Changed);
    Show();
    Press(ScanNumber(KeyScan::Right));  // past the "." entry
    Browse();
    EXPECT_EQ(MessageLine(), Centred("Quarterly Report.txt"));

    // Dir from the root to a subdirectory's *.TXT: the filespec's directory names the entry.
    std::filesystem::create_directories(pc.driveC.Path() / "docs");
    pc.MakeFile(pc.driveC.Path() / "docs" / "Annual Report.txt");
    ASSERT_EQ(ChangePath(shell, "C:\\"), PathChange::Changed);
    Show();
    shell_testing::TypeKeys(pc, "<Tab>docs\\*.TXT<Enter>");  // Tab: no prefilled directory
    DirCommand(shell);
    EXPECT_EQ(MessageLine(), Centred("Annual Report.txt"));
}

TEST(LongNameToShow, TheLastNameUnlessOnlyTheCaseDiffers) {
    const struct {
        std::string_view longPath, shortName, expected;
    } cases[] = {
        {"C:\\DIR\\Read me.txt", "README~1.TXT", "Read me.txt"},
        {"C:\\Long Dir\\readme.txt", "README.TXT", ""},
        {"C:\\Long Dir\\ReadMe", "README", ""},
        {"C:\\", "X", ""},
        {"plain", "PLAIN", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LongNameToShow(c.longPath, c.shortName), c.expected) << c.longPath;
    }
}

}  // namespace
}  // namespace kestrelon
