// Find First / Find Next through INT 21h over a real directory: the DTA bytes, independent
// searches on two DTAs, deleting while searching, and the end of a search.
#include <chrono>
#include <set>

#include "platform/dos/dos_search.h"
#include "tests/dos/kernel_test_machine.h"

namespace kestrelon::testing {
namespace {

constexpr FarPtr kDtaA{kScratch, 0x0200};
constexpr FarPtr kDtaB{kScratch, 0x0300};

class KernelSearch : public KernelTest {
  protected:
    void SetDta(FarPtr dta) {
        machine.cpu.ds = dta.segment;
        machine.cpu.dx = dta.offset;
        Call(0x1A00);
    }
    std::string NameIn(FarPtr dta) {
        return machine.memory.ReadString(dta + static_cast<uint16_t>(DtaField::Name), 13);
    }
    // Every name a search returns, Find First then Find Next until carry.
    std::vector<std::string> SearchAll(std::string_view pattern, uint8_t attributes) {
        std::vector<std::string> names;
        SetDta(kDtaA);
        for (Registers* r = &CallWithPath(0x4E00, pattern, attributes); !r->Carry();
             r = &Call(0x4F00)) {
            names.push_back(NameIn(kDtaA));
        }
        return names;
    }
};

TEST_F(KernelSearch, ResultFieldsStandAtTheirOffsets) {
    std::filesystem::path file = MakeFile("report.txt", std::string(1234, 'x'));
    // 2023-07-14 10:20:30 local time.
    std::tm local{};
    local.tm_year = 123;
    local.tm_mon = 6;
    local.tm_mday = 14;
    local.tm_hour = 10;
    local.tm_min = 20;
    local.tm_sec = 30;
    local.tm_isdst = -1;
    auto stamp = std::chrono::system_clock::from_time_t(std::mktime(&local));
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::from_sys(stamp));

    SetDta(kDtaA);
    Registers& r = CallWithPath(0x4E00, "C:\\*.TXT", 0x16);
    ASSERT_FALSE(r.Carry());
    const Memory& m = machine.memory;
    EXPECT_EQ(m.Read8(kDtaA + 0x15) & ~0x20, 0x00) << "attribute at 15h";
    EXPECT_EQ(m.Read16(kDtaA + 0x16), (10 << 11) | (20 << 5) | 15) << "time at 16h";
    EXPECT_EQ(m.Read16(kDtaA + 0x18), ((2023 - 1980) << 9) | (7 << 5) | 14) << "date at 18h";
    EXPECT_EQ(m.Read16(kDtaA + 0x1A), 1234) << "size at 1Ah, low word";
    EXPECT_EQ(m.Read16(kDtaA + 0x1C), 0) << "size, high word";
    EXPECT_EQ(NameIn(kDtaA), "REPORT.TXT") << "name at 1Eh";
    for (uint16_t i = 10; i < 13; ++i) {
        EXPECT_EQ(m.Read8(kDtaA + static_cast<uint16_t>(0x1E + i)), 0) << "name padded with zeros";
    }

    Registers& end = Call(0x4F00);
    EXPECT_TRUE(end.Carry());
    EXPECT_EQ(end.ax, 0x12);
    EXPECT_EQ(dos->LiveSearches(), 0u) << "an exhausted search frees its snapshot";
}

TEST_F(KernelSearch, DirectoriesAndHiddenFilesOnlyWithTheirBits) {
    MakeFile("PLAIN.TXT");
    MakeFile(".secret");
    std::filesystem::create_directory(driveC.Path() / "SUB");
    std::vector<std::string> plain = SearchAll("*.*", 0x00);
    EXPECT_EQ(plain, (std::vector<std::string>{"PLAIN.TXT"}));
    std::vector<std::string> all = SearchAll("*.*", 0x16);
    EXPECT_EQ(all.size(), 3u);
}

TEST_F(KernelSearch, TwoSearchesOnTwoDtasDoNotDisturbEachOther) {
    for (const char* name : {"A1.TXT", "A2.TXT", "A3.TXT", "B1.DAT", "B2.DAT"}) {
        MakeFile(name);
    }
    SetDta(kDtaA);
    ASSERT_FALSE(CallWithPath(0x4E00, "*.TXT").Carry());
    SetDta(kDtaB);
    ASSERT_FALSE(CallWithPath(0x4E00, "*.DAT").Carry());
    std::vector<std::string> seen{NameIn(kDtaA), NameIn(kDtaB)};
    for (int round = 0; round < 2; ++round) {
        SetDta(kDtaA);
        if (!Call(0x4F00).Carry()) {
            seen.push_back(NameIn(kDtaA));
        }
        SetDta(kDtaB);
        if (!Call(0x4F00).Carry()) {
            seen.push_back(NameIn(kDtaB));
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"A1.TXT", "B1.DAT", "A2.TXT", "B2.DAT", "A3.TXT"}));
    SetDta(kDtaB);
    EXPECT_TRUE(Call(0x4F00).Carry());
}

TEST_F(KernelSearch, DeletingDuringFindNextReturnsEveryEntryOnce) {
    for (int i = 0; i < 6; ++i) {
        MakeFile("F" + std::to_string(i) + ".TMP");
    }
    std::vector<std::string> names;
    SetDta(kDtaA);
    for (Registers* r = &CallWithPath(0x4E00, "*.TMP"); !r->Carry(); r = &Call(0x4F00)) {
        std::string name = NameIn(kDtaA);
        names.push_back(name);
        ASSERT_FALSE(CallWithPath(0x4100, name).Carry());
        if (name == "F1.TMP") {
            MakeFile("F9.TMP");  // the search works on what was there at Find First
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"F0.TMP", "F1.TMP", "F2.TMP", "F3.TMP", "F4.TMP",
                                               "F5.TMP"}));
    EXPECT_TRUE(std::filesystem::exists(driveC.Path() / "F9.TMP"));
}

TEST_F(KernelSearch, NoMatchReportsAsDos) {
    MakeFile("ONE.TXT");
    struct Row {
        const char* pattern;
        uint16_t error;
    };
    for (Row row : {Row{"*.BAK", 0x12}, Row{"NOTHERE.TXT", 0x02}, Row{"NODIR\\*.*", 0x03}}) {
        SetDta(kDtaA);
        Registers& r = CallWithPath(0x4E00, row.pattern);
        EXPECT_TRUE(r.Carry()) << row.pattern;
        EXPECT_EQ(r.ax, row.error) << row.pattern;
    }
    SetDta(kDtaB);  // never searched: Find Next has nothing to go on
    EXPECT_EQ(Call(0x4F00).ax, 0x12);
}

TEST_F(KernelSearch, AbandonedSearchesAreBoundedAndTheOldestGoesFirst) {
    MakeFile("X1.TXT");
    MakeFile("X2.TXT");
    SetDta(kDtaA);
    ASSERT_FALSE(CallWithPath(0x4E00, "*.TXT").Carry());
    SetDta(kDtaB);
    for (int i = 0; i < 70; ++i) {
        ASSERT_FALSE(CallWithPath(0x4E00, "*.TXT").Carry());
    }
    EXPECT_EQ(dos->LiveSearches(), 64u);
    SetDta(kDtaA);
    EXPECT_TRUE(Call(0x4F00).Carry()) << "the oldest snapshot was dropped";
    SetDta(kDtaB);
    EXPECT_FALSE(Call(0x4F00).Carry());
}

TEST_F(KernelSearch, AFindNextKeepsItsSearchAmongTheRecentlyUsed) {
    constexpr FarPtr kDtaC{kScratch, 0x0400};
    MakeFile("X1.TXT");
    MakeFile("X2.TXT");
    MakeFile("X3.TXT");
    SetDta(kDtaA);
    ASSERT_FALSE(CallWithPath(0x4E00, "*.TXT").Carry());
    SetDta(kDtaB);
    ASSERT_FALSE(CallWithPath(0x4E00, "*.TXT").Carry());
    SetDta(kDtaC);
    for (int i = 0; i < 62; ++i) {
        ASSERT_FALSE(CallWithPath(0x4E00, "*.TXT").Carry());
    }
    ASSERT_EQ(dos->LiveSearches(), 64u);
    SetDta(kDtaA);
    ASSERT_FALSE(Call(0x4F00).Carry());  // A is now more recent than B
    SetDta(kDtaC);
    ASSERT_FALSE(CallWithPath(0x4E00, "*.TXT").Carry());
    SetDta(kDtaB);
    EXPECT_TRUE(Call(0x4F00).Carry()) << "the least recently used search was dropped";
    SetDta(kDtaA);
    EXPECT_FALSE(Call(0x4F00).Carry());
    EXPECT_EQ(NameIn(kDtaA), "X3.TXT");
}

}  // namespace
}  // namespace kestrelon::testing
