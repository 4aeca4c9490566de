#include "screen/prompts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "commands/command_prompts.h"
#include "tests/support/shell_test_pc.h"

namespace kestrelon {
namespace {

using shell_testing::ShellPc;
using shell_testing::TypeKeys;

class Prompts : public ::testing::Test {
  protected:
    void PutFileUnderCursor(const char* name, uint8_t attrib = 0x20) {
        entry.attrib = attrib;
        shell.list.currentEntry = &entry;
        std::strncpy(shell.list.currentName.data(), name, shell.list.currentName.size() - 1);
    }
    std::string Source() const { return source.data(); }
    std::string Target() const { return target.data(); }

    ShellPc pc;
    Shell& shell = *pc.shell;
    DirEntry entry{};
    std::array<char, kResponseBufferSize> source{};
    std::array<char, kResponseBufferSize> target{};
};

TEST_F(Prompts, AskOneEditsOneColumnAfterTheLabel) {
    TypeKeys(pc, "*.COM<Enter>");
    FieldResult result = AskOne(shell, "DIR", source);
    EXPECT_EQ(result.length, 5);
    EXPECT_EQ(pc.Page().Text(22, 3, 14), " DIR *.COM  ");
    EXPECT_EQ(pc.Page().Attrs(22, 3, 14),
              "nyyyb"
              "wwwwwww")
        << "the blank is the cleared tail";
    EXPECT_EQ(pc.Page().Attrs(22, 8, 71), std::string(64, 'w')) << "64 cells of field";
    EXPECT_EQ(shell.video.attrCurrent, 0x70);
}

TEST_F(Prompts, LabelIsInAttrNormalOnTheMonochromeSet) {
    shell.video.monoMode = kFlagSet;
    TypeKeys(pc, "<Esc>");
    AskOne(shell, "ERASE", source);
    EXPECT_EQ(pc.Page().Attrs(22, 4, 8), "nnnnn");
}

TEST_F(Prompts, SourceTargetStartsWithTheEntrysNameAndAnEmptyTarget) {
    PutFileUnderCursor("README.TXT");
    TypeKeys(pc, "NEW.TXT<Enter>");
    EXPECT_EQ(AskSourceTarget(shell, "RENAME", source, target), PromptAnswer::Accepted);
    EXPECT_EQ(Source(), "README.TXT");
    EXPECT_EQ(Target(), "NEW.TXT");
    EXPECT_EQ(pc.Page().Text(22, 4, 28), "RENAME README.TXT NEW.TXT");
    EXPECT_EQ(pc.Page().Attrs(22, 4, 28),
              "yyyyyy"
              "b"
              "wwwwwwwwww"
              "b"
              "wwwwwww");
}

TEST_F(Prompts, SourceTargetFlows) {
    struct Case {
        const char* name;
        uint8_t attrib;  // of the entry under the cursor; 0xFF: the list is empty
        std::string directory;
        std::string keys;
        PromptAnswer answer;
        std::string source;
        std::string target;
        size_t tones;
    };
    const Case cases[] = {
        {"empty target cancels", 0x20, "", "<Enter>", PromptAnswer::Cancelled, "README.TXT", "", 0},
        {"Tab types a source of one's own", 0x20, "", "<Tab>MY.DOC<Enter>OUT.DOC<Enter>",
         PromptAnswer::Accepted, "MY.DOC", "OUT.DOC", 0},
        {"Tab on an empty source brings the name back", 0x20, "", "<Tab><Tab>X<Enter>",
         PromptAnswer::Accepted, "README.TXT", "X", 0},
        {"Esc on the one-field form cancels", 0x20, "", "<Tab><Esc>", PromptAnswer::Cancelled, "",
         "", 0},
        {"directory: one field, and Tab keeps it empty", 0x10, "", "<Tab>A<Enter>B<Enter>",
         PromptAnswer::Accepted, "A", "B", 0},
        {"empty list: one field", 0xFF, "", "A<Enter>B<Enter>", PromptAnswer::Accepted, "A", "B",
         0},
        {"Shift+Tab puts the path with a backslash in the target", 0x20, "SUB", "<ShiftTab><Enter>",
         PromptAnswer::Accepted, "README.TXT", "C:\\SUB\\", 0},
        {"Shift+Tab puts the path in the source", 0x10, "SUB", "<ShiftTab><Enter>T<Enter>",
         PromptAnswer::Accepted, "C:\\SUB", "T", 0},
        {"a path too long for the field is refused", 0x20, std::string(63, 'D'),
         "X<ShiftTab><Enter>", PromptAnswer::Accepted, "README.TXT", "X", 1},
    };
    for (const Case& c : cases) {
        ShellPc fresh;
        fresh.dos.directory = c.directory;
        Shell& s = *fresh.shell;
        DirEntry under{};
        under.attrib = c.attrib;
        if (c.attrib != 0xFF) {
            s.list.currentEntry = &under;
            std::strcpy(s.list.currentName.data(), "README.TXT");
        }
        std::array<char, kResponseBufferSize> from{};
        std::array<char, kResponseBufferSize> to{};
        TypeKeys(fresh, c.keys);
        EXPECT_EQ(AskSourceTarget(s, "COPY", from, to), c.answer) << c.name;
        EXPECT_EQ(std::string(from.data()), c.source) << c.name;
        EXPECT_EQ(std::string(to.data()), c.target) << c.name;
        EXPECT_EQ(fresh.pc.Sound().Tones().size(), c.tones) << c.name;
        EXPECT_TRUE(fresh.keyboard.Done()) << c.name;
    }
}

// A typed source of 64 characters leaves the target the cells up to column 76.
TEST_F(Prompts, FullWidthSourceStillLeavesATargetCell) {
    PutFileUnderCursor("README.TXT");
    std::string longSource(64, 'S');
    TypeKeys(pc, "<Tab>" + longSource + "<Enter>Z<Enter>");
    EXPECT_EQ(AskSourceTarget(shell, "RENAME", source, target), PromptAnswer::Accepted);
    EXPECT_EQ(Target(), "Z");
    EXPECT_EQ(pc.Page().Text(22, 73, 76), "SS Z");
    EXPECT_EQ(pc.Page().Attrs(22, 76, 76), "w");
}

}  // namespace
}  // namespace kestrelon
