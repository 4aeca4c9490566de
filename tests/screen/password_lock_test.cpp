// The password lock over the real DOS kernel and the main screen's list.
#include "screen/password_lock.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "browser/page_grid.h"
#include "tests/support/utility_pc.h"

namespace kestrelon {
namespace {

using shell_testing::TypeKeys;
using shell_testing::UtilityPc;

// Each test starts with three files and the cursor bar on cell (0, 2). Starting away from the
// origin lets a test tell a restarted list, whose cursor is on cell (0, 0), from one that was left
// alone.
class PasswordLockTest : public ::testing::Test {
  protected:
    explicit PasswordLockTest(Adapter adapter = Adapter::Colour) : pc(adapter) {
        for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) {
            pc.MakeFile(name);
        }
        pc.ShowList();
        SetCursorSlot(shell, PageGrid::CellSlot(0, 2));
        ShowCursorBar(shell);
    }
    // PasswordLock takes its input from the queued keys, so both the keys and the snapshots given
    // to Then must be queued before it runs. Tests queue the early part themselves and pass the
    // rest here. Keys left over afterwards mean the lock returned too soon.
    void Lock(std::string_view keys) {
        TypeKeys(pc, keys);
        PasswordLock(shell);
        EXPECT_TRUE(pc.keyboard.Done()) << "the lock ended before the last key";
    }
    bool Locked() { return pc.Page().Text(12, 30, 39) == "PASSWORD: "; }
    // Whether a key word of the typed letter is still in the BIOS key ring.
    bool KeyRingHolds(char letter) {
        // The BIOS stores the scan code in the high byte and the character in the low byte, so
        // make code 0x1E and 'a' (0x61) give 0x1E61. The loop reads the 16 words from 0040:001E to
        // 0040:003C without regard to head and tail, because a word that has been read stays in
        // memory until something overwrites it.
        const uint16_t scan = shell_testing::KeystrokeFor(letter).make;
        const auto word = static_cast<uint16_t>(scan << 8 | static_cast<uint8_t>(letter));
        for (uint16_t slot = 0x1E; slot < 0x3E; slot += 2) {
            if (pc.pc.machine.memory.Read16(FarPtr{0x0040, slot}) == word) {
                return true;
            }
        }
        return false;
    }

    UtilityPc pc;
    // Initialised from pc, so pc has to stay declared above it.
    Shell& shell = *pc.shell;
};

TEST_F(PasswordLockTest, OnlyTheSamePasswordUnlocksAndTheListStartsOnItsFirstCell) {
    std::string prompt, lockField, wrongField;
    bool lockedAfterEsc = false;
    // The first abc sets the password at the row 22 prompt. The entries abd, ab with Esc, and a
    // bare Enter then fail in turn, and the second abc unlocks.
    TypeKeys(pc, "abc");
    pc.Then([&] { prompt = pc.Page().Text(22, 4, 21); });
    TypeKeys(pc, "<Enter>abd");
    pc.Then([&] { lockField = pc.Page().Text(12, 40, 47); });
    TypeKeys(pc, "<Enter>");
    pc.Then([&] { wrongField = pc.Page().Text(12, 40, 47); });
    TypeKeys(pc, "ab<Esc>");
    pc.Then([&] { lockedAfterEsc = Locked(); });
    Lock("<Enter>abc<Enter>");
    EXPECT_EQ(prompt, "PASSWORD: ***-----") << "typed characters are masked";
    EXPECT_EQ(lockField, "***-----");
    EXPECT_EQ(wrongField, "--------") << "a wrong entry gets a fresh field";
    EXPECT_TRUE(lockedAfterEsc) << "Esc ends an entry and is compared like Enter";
    EXPECT_EQ(pc.LongTones(), 3u) << "abd, ab + Esc and the lone Enter were wrong";
    EXPECT_FALSE(Locked());
    // The fixture left the cursor on (0, 2), so this slot can only come from the list being
    // started again.
    EXPECT_EQ(shell.list.cursorSlot, PageGrid::CellSlot(0, 0));
    EXPECT_NE(pc.Page().Text(22).find("Copy  Dir  Erase"), std::string::npos);
    EXPECT_NE(pc.Page().Text(24).find("Kestrelon - Press <Alt> <F10> for help"), std::string::npos);
    EXPECT_FALSE(KeyRingHolds('a') || KeyRingHolds('b') || KeyRingHolds('c'))
        << "the password's key words are wiped from the BIOS buffer";
    EXPECT_EQ(shell.video.attrWindow, 0x70) << "the scheme is put back";
}

TEST_F(PasswordLockTest, EnterWithoutTypingLocksWithTheTemplate) {
    bool locked = false;
    // Enter at the prompt makes the untouched template the password. The entry x then fails with
    // one tone, and the last Enter submits an untouched field, which matches.
    TypeKeys(pc, "<Enter>x");
    pc.Then([&] { locked = Locked(); });
    Lock("<Enter><Enter>");
    EXPECT_TRUE(locked);
    EXPECT_EQ(pc.LongTones(), 1u) << "x is not the untouched template";
}

TEST_F(PasswordLockTest, EscAtThePromptLocksNothing) {
    Lock("ab<Esc>");
    EXPECT_TRUE(pc.Tones().empty());
    EXPECT_NE(pc.Page().Text(22).find("Copy  Dir  Erase"), std::string::npos);
    EXPECT_EQ(shell.list.cursorSlot, PageGrid::CellSlot(0, 2)) << "the list is left as it was";
}

TEST_F(PasswordLockTest, ColourLockScreenOfBarsDotsAndTheBox) {
    std::string bar, dots, barAttrs, box;
    // The first Enter locks with the template, the snapshot is taken while locked, and the Enter
    // passed to Lock opens it again. Dots sit five columns apart, at 2, 7 and 12, and replace the
    // bar's character where they cross it.
    TypeKeys(pc, "<Enter>");
    pc.Then([&] {
        bar = pc.Page().Text(2, 0, 9);
        dots = pc.Page().Text(3, 0, 12);
        barAttrs = pc.Page().Attrs(2, 0, 9, {{0x0F, 'F'}});
        box = pc.Page().Attrs(12, 25, 54, {{0x0F, 'F'}, {0x07, 'n'}});
    });
    Lock("<Enter>");
    EXPECT_EQ(bar, "▀▀◘▀▀▀▀◘▀▀");
    EXPECT_EQ(dots, "  ◘    ◘    ◘");
    EXPECT_EQ(barAttrs, "FFFFFFFFFF");
    EXPECT_EQ(box, "FnnnnnnnnnnnnnnnnnnnnnnnnnnnnF");
}

class MonochromeLock : public PasswordLockTest {
  protected:
    MonochromeLock() : PasswordLockTest(Adapter::Monochrome) {}
};

TEST_F(MonochromeLock, UsesOnlyNormalAndReverse) {
    std::set<int> attributes;
    uint8_t barAttr = 0, dotAttr = 0, boxAttr = 0;
    TypeKeys(pc, "<Enter>");
    pc.Then([&] {
        // Collects the attributes of the whole 80x25 page, so a single cell in another attribute
        // anywhere adds a third member to the set and fails the comparison.
        for (int row = 0; row < 25; ++row) {
            for (int column = 0; column < 80; ++column) {
                attributes.insert(pc.Page().Attr(row, column));
            }
        }
        barAttr = pc.Page().Attr(2, 0);
        dotAttr = pc.Page().Attr(2, 2);
        boxAttr = pc.Page().Attr(12, 30);
    });
    Lock("<Enter>");
    EXPECT_EQ(attributes, (std::set<int>{0x07, 0x70}));
    EXPECT_EQ(barAttr, 0x70);
    EXPECT_EQ(dotAttr, 0x07) << "a dot crosses the bar";
    EXPECT_EQ(boxAttr, 0x70);
}

}  // namespace
}  // namespace kestrelon
