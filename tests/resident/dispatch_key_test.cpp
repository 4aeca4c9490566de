// Keys pressed in the main loop over a real drive C:, each observed by what its command shows
// or does: a window or prompt on the page, marks, the directory entered, or nothing at all.
#include "resident/dispatch_key.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "resident/main_loop.h"
#include "tests/browser/list_fixture.h"
#include "tests/support/utility_pc.h"

namespace kestrelon {
namespace {

using shell_testing::Keystroke;
using shell_testing::KeystrokeFor;
using shell_testing::ListFixture;
using shell_testing::OutOfKeys;
using shell_testing::TypedWhen;
using shell_testing::UtilityPc;

constexpr uint8_t kF1 = ScanNumber(KeyScan::F1);
constexpr uint8_t kF10 = ScanNumber(KeyScan::F10);
constexpr uint8_t kKeypadPlus = ScanNumber(KeyScan::KeypadPlus);  // the grey + beside the keypad

constexpr Keystroke Plain(uint8_t make) {
    return Keystroke{make};
}
constexpr Keystroke Shifted(uint8_t make) {
    return Keystroke{make, true};
}
constexpr Keystroke Held(uint8_t modifier, uint8_t make) {
    return Keystroke{make, false, TypedWhen::ProgramWaits, modifier};
}

// A key, and a text that the command it starts shows on a row while it waits for its first key.
struct Started {
    const char* name;
    Keystroke key;
    int row;
    const char* text;
};

void PrintTo(const Started& started, std::ostream* out) {
    *out << started.name;
}

class KeyInTheMainLoop : public ::testing::TestWithParam<Started> {};

TEST_P(KeyInTheMainLoop, StartsItsCommand) {
    const Started& c = GetParam();
    UtilityPc pc;
    pc.MakeFile("A.TXT");
    pc.MakeFile("B.TXT");
    std::string before;
    std::string shown;
    pc.Then([&] { before = pc.Page().Text(c.row); });
    pc.keyboard.Add(c.key);
    pc.Then([&] {
        shown = pc.Page().Text(c.row);
        throw OutOfKeys{};
    });
    EXPECT_THROW(MainLoop(*pc.shell), OutOfKeys);
    EXPECT_EQ(before.find(c.text), std::string::npos) << "not on the list already: " << before;
    EXPECT_NE(shown.find(c.text), std::string::npos) << shown;
}

// The prompt-line commands ask on row 22 from column 4; the windows show their titles.
const Started kStarted[] = {
    {"AltF10", Held(ScanNumber(KeyScan::Alt), kF10), 2, "Special Keys Used by Kestrelon"},
    {"F10", Plain(kF10), 1, "FUNCTION DEFINITIONS"},
    {"F2", Plain(0x3C), 1, "DISK FREE SPACE"},
    {"F3", Plain(0x3D), 7, "PATHNAMES"},
    {"F4", Plain(0x3E), 22, "│ DEFAULT FILESPEC: *.* "},
    {"F5", Plain(0x3F), 22, "│ HIDE FILE? (Y/N) Y "},
    {"F6", Plain(0x40), 22, "│ PROTECT FILE? (Y/N) Y "},
    {"F7", Plain(0x41), 22, "│ PASSWORD: -------- "},
    {"F8", Plain(0x42), 1, "PRINTER OUTPUT"},
    {"F9", Plain(0x43), 1, "TIME and DATE"},
    {"t", KeystrokeFor('t'), 20, "╚═TREE═"},
    {"T", KeystrokeFor('T'), 20, "╚═TREE═"},
    {"f", KeystrokeFor('f'), 20, "╚═FIND═"},
    {"F", KeystrokeFor('F'), 20, "╚═FIND═"},
    {"d", KeystrokeFor('d'), 22, "│ DIR "},
    {"D", KeystrokeFor('D'), 22, "│ DIR "},
    {"m", KeystrokeFor('m'), 22, "│ MAKEDIR "},
    {"M", KeystrokeFor('M'), 22, "│ MAKEDIR "},
    {"e", KeystrokeFor('e'), 22, "│ ERASE A.TXT "},
    {"E", KeystrokeFor('E'), 22, "│ ERASE A.TXT "},
    {"s", KeystrokeFor('s'), 22, "│ SORT by "},
    {"S", KeystrokeFor('S'), 22, "│ SORT by "},
    {"p", KeystrokeFor('p'), 15, "╚═PURGE═"},
    {"P", KeystrokeFor('P'), 15, "╚═PURGE═"},
    {"r", KeystrokeFor('r'), 22, "│ RENAME A.TXT "},
    {"R", KeystrokeFor('R'), 22, "│ RENAME A.TXT "},
    {"c", KeystrokeFor('c'), 22, "│ COPY A.TXT "},
    {"C", KeystrokeFor('C'), 22, "│ COPY A.TXT "},
    {"v", KeystrokeFor('v'), 22, "│ VIEW A.TXT "},
    {"V", KeystrokeFor('V'), 22, "│ VIEW A.TXT "},
    {"l", KeystrokeFor('l'), 22, "│ LIST A.TXT "},
    {"L", KeystrokeFor('L'), 22, "│ LIST A.TXT "},
};

std::string CaseName(const ::testing::TestParamInfo<Started>& info) {
    const std::string name = info.param.name;
    if (name.size() == 1) {
        return (name[0] >= 'a' ? "Lower" : "Upper") + name;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(EachCommandKey, KeyInTheMainLoop, ::testing::ValuesIn(kStarted),
                         CaseName);

std::vector<std::string> Rows(const UtilityPc& pc) {
    std::vector<std::string> rows;
    for (int row = 0; row < 25; ++row) {
        rows.push_back(pc.Page().Text(row) + pc.Page().Attrs(row));
    }
    return rows;
}

// After each key, while the shell waits for the next one, the page is as it was; a file made on
// the host after the first page shows that no key read the directory again.
TEST(UnassignedKeys, ChangeNothingAndSoundNothing) {
    UtilityPc pc;
    pc.MakeFile("A.TXT");
    pc.MakeFile("B.TXT");
    std::vector<std::string> before;
    pc.Then([&] {
        before = Rows(pc);
        pc.MakeFile("NEW.TXT");
    });
    const std::pair<const char*, Keystroke> unassigned[] = {
        {"5", KeystrokeFor('5')},
        {"q", KeystrokeFor('q')},
        {"x", KeystrokeFor('x')},
        {";", KeystrokeFor(';')},
        {"Z", KeystrokeFor('Z')},
        {"Alt+T", Held(ScanNumber(KeyScan::Alt), KeystrokeFor('t').make)},
        {"Shift+F1", Shifted(kF1)},
        {"Ctrl+F1", Held(ScanNumber(KeyScan::Ctrl), kF1)},
        {"Alt+F1", Held(ScanNumber(KeyScan::Alt), kF1)},
        {"Shift+F10", Shifted(kF10)},
        {"Ctrl+F10", Held(ScanNumber(KeyScan::Ctrl), kF10)},
    };
    for (const auto& [name, key] : unassigned) {
        pc.keyboard.Add(key);
        pc.Then([&pc, &before, name = name] { EXPECT_EQ(Rows(pc), before) << name; });
    }
    pc.keyboard.Add(Plain(ScanNumber(KeyScan::Esc)));
    MainLoop(*pc.shell);
    EXPECT_TRUE(pc.keyboard.Done());
    EXPECT_TRUE(pc.Tones().empty());
}

class DispatchInTheLoop : public ListFixture {
  protected:
    void PressHeld(uint8_t modifier, uint8_t make) { pc.keyboard.Add(Held(modifier, make)); }
    std::string PathRow() { return Page().Text(1, 2, 12); }
};

TEST_F(DispatchInTheLoop, PlusAndMinusMarkFromTheKeyboardAndF1ReadsAgain) {
    MakeFiles(5);
    Type("<Right>+<Right>");
    Press(kKeypadPlus);
    Type("-");
    Press(kF1);
    Type("<Right>+");
    Run();
    // '-' takes the second mark (made with the keypad's +) back, F1 clears the first, and the
    // last '+' marks anew.
    EXPECT_EQ(shell.entries.markedCount, 1);
    EXPECT_EQ(Page().Text(4, 18, 18), "+");
    EXPECT_EQ(Page().Text(4, 33, 33), " ");
}

// Each run starts in C:\ with the bar on SUB. '-' is 2Dh, which would read as Enter (0Dh) with
// bit 5 cleared as the letters are.
TEST_F(DispatchInTheLoop, EnterAndCtrlMEnterTheDirectoryUnderTheBarButMinusDoesNot) {
    std::filesystem::create_directory(pc.driveC.Path() / "SUB");
    Type("-");
    Run();
    EXPECT_EQ(PathRow(), "╒═C:\\══════");
    Type("<Enter>");
    Run();
    EXPECT_EQ(PathRow(), "╒═C:\\SUB═══");
    PressHeld(ScanNumber(KeyScan::Ctrl), KeystrokeFor('m').make);
    Run();
    EXPECT_EQ(PathRow(), "╒═C:\\SUB═══");
}

}  // namespace
}  // namespace kestrelon
