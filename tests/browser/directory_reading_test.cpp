#include "browser/directory_reading.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/services/dos_calls.h"
#include "platform/services/shell_data.h"
#include "tests/browser/dos_shell_pc.h"

namespace kestrelon {
namespace {

using shell_testing::DosShellPc;

std::string NameOf(const DirEntry& entry) {
    return std::string(entry.baseName.data(), 8) + "|" + std::string(entry.extension.data(), 3);
}

class DirectoryReading : public ::testing::Test {
  protected:
    void Read() {
        BuildSearchSpec(shell);
        LoadEntries(shell);
    }
    std::string SearchSpec() const { return shell.search.searchSpec.data(); }
    void ChangeDirectory(const char* path) { ASSERT_TRUE(pc.dos.ChangeDirectory(path).ok()); }

    DosShellPc pc;
    Shell& shell = *pc.shell;
    EntryTable& table = shell.entries;
};

TEST_F(DirectoryReading, TableHoldsAtMost255EntriesInDirectoryOrder) {
    for (int count : {255, 256}) {
        DosShellPc fresh;
        for (int i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%03d.TXT", i);
            fresh.MakeFile(fresh.driveC.Path() / name);
        }
        Shell& s = *fresh.shell;
        BuildSearchSpec(s);
        LoadEntries(s);
        EntryTable& t = s.entries;
        ASSERT_EQ(t.entryCount, 255) << count;
        EXPECT_EQ(NameOf(*t.entryOrder[0]), "F000    |TXT");
        EXPECT_EQ(NameOf(*t.entryOrder[254]), "F254    |TXT") << "the 256th is absent";
        for (int i = 0; i < 255; ++i) {
            EXPECT_EQ(t.entryOrder[i], &t.entryTable[i]) << "element i points to record i";
        }
        EXPECT_EQ(t.entryOrder[255], nullptr);
        EXPECT_EQ(t.lastOrderSlot, &t.entryOrder[254]);
    }
}

TEST_F(DirectoryReading, EmptyRootGivesNoEntries) {
    Read();
    EXPECT_EQ(shell.search.searchFound, 0);
    EXPECT_EQ(table.entryCount, 0);
    EXPECT_EQ(table.entryOrder[0], nullptr);
    EXPECT_EQ(table.lastOrderSlot, &table.entryOrder[0]);
}

TEST_F(DirectoryReading, SubdirectoryListsDotAndNeverDotDot) {
    std::filesystem::create_directories(pc.driveC.Path() / "util" / "deep");
    pc.MakeFile(pc.driveC.Path() / "util" / "readme.txt", "hello");
    pc.MakeFile(pc.driveC.Path() / "util" / "makefile");
    ChangeDirectory("\\UTIL");
    Read();
    ASSERT_EQ(table.entryCount, 4);
    std::set<std::string> names;
    for (int i = 0; i < table.entryCount; ++i) {
        names.insert(NameOf(*table.entryOrder[i]));
    }
    EXPECT_EQ(names, (std::set<std::string>{".       |   ", "DEEP    |   ", "MAKEFILE|   ",
                                            "README  |TXT"}));
    EXPECT_EQ(NameOf(table.entryTable[0]), ".       |   ") << "DOS returns it first";
    EXPECT_TRUE(table.entryTable[0].Has(EntryAttribute::Directory));
    for (int i = 0; i < table.entryCount; ++i) {
        if (NameOf(table.entryTable[i]) == "README  |TXT") {
            EXPECT_EQ(table.entryTable[i].fileSize, 5u);
            EXPECT_FALSE(table.entryTable[i].Has(EntryAttribute::Directory));
        }
    }
}

TEST_F(DirectoryReading, EveryReadingClearsTheMarks) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        pc.MakeFile(pc.driveC.Path() / name);
    }
    Read();
    ASSERT_EQ(table.entryCount, 3);
    for (int i = 0; i < 3; ++i) {
        table.entryTable[i].attrib |= kMarkFlag;
    }
    table.markedCount = 3;
    shell.list.pageIndex = 2;
    StartSearch(shell);  // the same directory again, without a new search spec
    LoadEntries(shell);
    EXPECT_EQ(table.entryCount, 3);
    EXPECT_EQ(table.markedCount, 0);
    EXPECT_EQ(shell.list.pageIndex, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(table.entryTable[i].attrib & kMarkFlag, 0) << i;
    }

    // A mark bit coming from the search result is never taken for a mark.
    StartSearch(shell);
    Memory& memory = pc.pc.machine.memory;
    FarPtr attribute = shell.search.searchDTA + 0x15;
    memory.Write8(attribute, static_cast<uint8_t>(memory.Read8(attribute) | 0xC0));
    LoadEntries(shell);
    EXPECT_EQ(table.entryTable[0].attrib & 0xC0, 0);
}

TEST_F(DirectoryReading, SearchSpecIsThePathWithABackslashAndTheDefaultFilespec) {
    std::filesystem::create_directories(pc.driveA.Path() / "util");
    std::filesystem::create_directories(pc.driveC.Path() / "dos" / "util");
    struct Case {
        uint8_t drive;
        const char* directory;
        const char* spec;
        const char* path;
    };
    const Case cases[] = {
        {0, "\\", "A:\\*.*", "A:\\"},
        {0, "\\UTIL", "A:\\UTIL\\*.*", "A:\\UTIL"},
        {2, "\\", "C:\\*.*", "C:\\"},
        {2, "\\DOS\\UTIL", "C:\\DOS\\UTIL\\*.*", "C:\\DOS\\UTIL"},
    };
    for (const Case& c : cases) {
        pc.dos.SelectDrive(c.drive);
        ChangeDirectory(c.directory);
        BuildSearchSpec(shell);
        EXPECT_EQ(SearchSpec(), c.spec);
        EXPECT_EQ(GetCurrentPath(shell), c.path);
        EXPECT_EQ(pc.dos.Dta(), shell.search.searchDTA) << "searches fill searchDTA";
    }
}

TEST_F(DirectoryReading, DirFilterStaysForAReReadUntilTheSpecIsRebuilt) {
    std::filesystem::create_directories(pc.driveC.Path() / "dos");
    for (const char* name : {"edit.com", "more.com", "readme.txt"}) {
        pc.MakeFile(pc.driveC.Path() / "dos" / name);
    }
    ChangeDirectory("\\DOS");
    std::string filter = "C:\\DOS\\*.COM";
    std::copy(filter.begin(), filter.end() + 1, shell.search.searchSpec.begin());
    StartSearch(shell);
    LoadEntries(shell);
    ASSERT_EQ(table.entryCount, 2);
    EXPECT_EQ(NameOf(*table.entryOrder[0]), "EDIT    |COM");
    EXPECT_EQ(NameOf(*table.entryOrder[1]), "MORE    |COM");

    BuildSearchSpec(shell);
    LoadEntries(shell);
    EXPECT_EQ(table.entryCount, 4) << "., EDIT.COM, MORE.COM, README.TXT";
}

TEST_F(DirectoryReading, StringsPassedToDosStayInsideTheirArea) {
    Memory& memory = pc.pc.machine.memory;
    FarPtr after = shell.Data(shell_data::kPath + 128);
    memory.Write16(after, 0xBEEF);
    (void)DosFindFirst(shell.services, std::string(300, 'A'), kListSearchAttribute);
    EXPECT_EQ(memory.Read16(after), 0xBEEF);
    EXPECT_EQ(memory.ReadString(shell.Data(shell_data::kPath), 200).size(), 127u);
}

}  // namespace
}  // namespace kestrelon
