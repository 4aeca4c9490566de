#include "screen/help_screen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "browser/list_window.h"
#include "resident/shell.h"
#include "tests/support/shell_test_pc.h"

namespace kestrelon {
namespace {

using shell_testing::KeyboardHost;
using shell_testing::Keystroke;
using shell_testing::ShellPc;

constexpr uint8_t kF5Make = 0x3F;
constexpr uint16_t kCopySegment = 0x7000;  // free memory the snapshot is kept in

// Types like the scripted keyboard, but first copies the page the shell shows while it waits
// for its first key.
class SnapshotKeyboard : public KeyboardHost {
  public:
    explicit SnapshotKeyboard(Pc& pc, uint16_t videoSegment)
        : KeyboardHost(pc), videoSegment_(videoSegment) {}

    void WaitForEvent(Machine& machine, std::optional<Nanoseconds> deadline) override {
        if (!taken) {
            for (uint16_t i = 0; i < kTextScreenBytes; ++i) {
                machine.memory.Write8(FarPtr{kCopySegment, i},
                                      machine.memory.Read8(FarPtr{videoSegment_, i}));
            }
            taken = true;
        }
        KeyboardHost::WaitForEvent(machine, deadline);
    }

    bool taken = false;

  private:
    uint16_t videoSegment_;
};

// The shell with a page of twelve files shown and the cursor on the fourth (cell (1, 0)).
class ReferenceScreens : public ::testing::Test {
  protected:
    explicit ReferenceScreens(Adapter adapter = Adapter::Colour)
        : pc(adapter), shell(*pc.shell), keyboard(pc.pc, shell.video.videoSegment) {
        pc.pc.machine.SetHost(&keyboard);
        EntryTable& table = shell.entries;
        table.entryCount = 12;
        for (uint16_t i = 0; i < table.entryCount; ++i) {
            DirEntry& entry = table.entryTable[i];
            entry = DirEntry{};
            entry.baseName.fill(' ');
            entry.extension = {'T', 'X', 'T'};
            entry.baseName[0] = static_cast<char>('A' + i);
            table.entryOrder[i] = &entry;
        }
        table.entryOrder[table.entryCount] = nullptr;
        table.lastOrderSlot = &table.entryOrder[table.entryCount - 1];
        RedrawPage(shell);
        SetCursorSlot(shell, kCursorSlot);
        ShowCursorBar(shell);
    }

    screen_text::Page Snapshot() const { return {pc.pc.machine.memory, kCopySegment}; }
    void ExpectPageBackWithTheCursorKept() {
        EXPECT_EQ(shell.list.cursorSlot, kCursorSlot);
        EXPECT_EQ(pc.Page().Text(4, 19, 30), "D        TXT");
        EXPECT_EQ(pc.Page().Attr(4, 18), shell.video.attrWindow) << "the bar on D.TXT";
        EXPECT_EQ(pc.Page().Text(2, 4, 8), "D.TXT");
    }

    static constexpr uint16_t kCursorSlot = PageGrid::CellSlot(1, 0);
    ShellPc pc;
    Shell& shell;
    SnapshotKeyboard keyboard;
};

class HelpScreen : public ReferenceScreens,
                   public ::testing::WithParamInterface<std::pair<Adapter, const char*>> {
  protected:
    HelpScreen() : ReferenceScreens(GetParam().first) {}
};

TEST_P(HelpScreen, MatchesTheScreenOfItsTablesCellForCellAndDropsTheClosingKey) {
    screen_text::ExpectedScreen expected = screen_text::ReadExpectedScreen(GetParam().second);
    ASSERT_EQ(expected.rows.size(), 50u);
    keyboard.Add(Keystroke{kF5Make});

    ShowHelp(shell);

    ASSERT_TRUE(keyboard.taken);
    std::vector<std::string> shown = Snapshot().Rect(0, 0, 24, 79, expected.legend);
    for (size_t row = 0; row < 25; ++row) {
        EXPECT_EQ(shown[row], expected.rows[row]) << "characters of row " << row;
        EXPECT_EQ(shown[25 + row], expected.rows[25 + row]) << "attributes of row " << row;
    }
    EXPECT_TRUE(keyboard.Done()) << "one key closes the screen";
    EXPECT_EQ(shell.video.videoOff, kFlagClear);
    EXPECT_EQ(shell.draw.batchDraw, kFlagClear);
    ExpectPageBackWithTheCursorKept();
}

INSTANTIATE_TEST_SUITE_P(BothAttributeSets, HelpScreen,
                         ::testing::Values(std::pair{Adapter::Colour, "help_screen_colour.txt"},
                                           std::pair{Adapter::Monochrome, "help_screen_mono.txt"}));

TEST_F(ReferenceScreens, MonoFixupDoesNothingOnTheColourSet) {
    pc.pc.machine.memory.Write8(FarPtr{shell.video.videoSegment, 1}, 0x4F);
    MonoHelpFixup(shell);
    EXPECT_EQ(pc.Page().Attr(0, 0), 0x4F);
}

class KeyCard : public ReferenceScreens,
                public ::testing::WithParamInterface<std::pair<Adapter, uint8_t>> {
  protected:
    KeyCard() : ReferenceScreens(GetParam().first) {}
};

TEST_P(KeyCard, ListsTheFunctionKeysAndReturnsTheClosingKey) {
    const uint8_t windowBefore = shell.video.attrWindow;
    keyboard.Add(Keystroke{kF5Make});

    Key key = ShowKeyCard(shell);

    EXPECT_EQ(key.word, 0x3F00);
    const std::vector<std::string> card = {
        "╔════════════════════════╗", "║  FUNCTION DEFINITIONS  ║", "╟────────────────────────╢",
        "║ F1 - Read Directory    ║", "║ F2 - Disk Free Space   ║", "║ F3 - System Pathnames  ║",
        "║ F4 - Default Filespec  ║", "║ F5 - Hide/Unhide       ║", "║ F6 - Protect/Unprotect ║",
        "║ F7 - Password Lock     ║", "║ F8 - Printer Output    ║", "║ F9 - Time and Date     ║",
        "╚════════════════════════╝",
    };
    screen_text::Legend legend = {{GetParam().second, 'c'}};
    std::vector<std::string> shown = Snapshot().Rect(0, 50, 12, 75, legend);
    for (size_t row = 0; row < card.size(); ++row) {
        EXPECT_EQ(shown[row], card[row]) << "row " << row;
        EXPECT_EQ(shown[13 + row], std::string(26, 'c')) << "attributes of row " << row;
    }
    EXPECT_EQ(Snapshot().Text(4, 47, 47), "│") << "the main screen stays around the card";
    EXPECT_EQ(shell.video.attrWindow, windowBefore);
    ExpectPageBackWithTheCursorKept();
}

INSTANTIATE_TEST_SUITE_P(BothAttributeSets, KeyCard,
                         ::testing::Values(std::pair{Adapter::Colour, uint8_t{0x0E}},
                                           std::pair{Adapter::Monochrome, uint8_t{0x70}}));

}  // namespace
}  // namespace kestrelon
