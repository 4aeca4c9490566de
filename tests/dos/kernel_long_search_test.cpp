// DOS 7's long-name search (INT 21h 714Eh, 714Fh, 71A1h) over real directories: the find-data
// record byte by byte with the 64-bit size a DTA cannot hold, both time formats, the names,
// the allowed and required attributes, the handles and the end of a search.
#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/dos/kernel_test_machine.h"
#include "tests/support/sparse_file.h"

namespace kestrelon::testing {
namespace {

constexpr FarPtr kSpec{kScratch, 0x0000};
constexpr FarPtr kRecord{kScratch, 0x0200};
constexpr FarPtr kDta{kScratch, 0x0400};
constexpr uint16_t kRecordSize = 0x13E;

class KernelLongSearch : public KernelTest {
  protected:
    // 714Eh with CL, CH and SI; the record is filled with 5Ah first, to see every byte written.
    Registers& First(std::string_view spec, uint8_t allowed, uint8_t required = 0,
                     uint16_t format = 1) {
        Fill();
        Put(kSpec, spec);
        machine.cpu.ds = kSpec.segment;
        machine.cpu.dx = kSpec.offset;
        machine.cpu.cx = static_cast<uint16_t>(required << 8 | allowed);
        Aim(format);
        return Call(0x714E);
    }
    Registers& Next(uint16_t handle, uint16_t format = 1) {
        Fill();
        machine.cpu.bx = handle;
        Aim(format);
        return Call(0x714F);
    }
    Registers& Close(uint16_t handle) {
        machine.cpu.bx = handle;
        return Call(0x71A1);
    }
    // The long names of a whole search, 714Eh to the end, and its handle closed.
    std::vector<std::string> Names(std::string_view spec, uint8_t allowed, uint8_t required = 0) {
        std::vector<std::string> names;
        Registers& first = First(spec, allowed, required);
        if (first.Carry()) {
            return names;
        }
        const uint16_t handle = first.ax;
        names.push_back(LongName());
        while (!Next(handle).Carry()) {
            names.push_back(LongName());
        }
        EXPECT_EQ(machine.cpu.ax, 0x12) << "no more files";
        EXPECT_FALSE(Close(handle).Carry());
        return names;
    }

    uint32_t Dword(uint16_t offset) {
        return machine.memory.Read16(kRecord + offset) |
               uint32_t{machine.memory.Read16(kRecord + static_cast<uint16_t>(offset + 2))} << 16;
    }
    uint64_t Qword(uint16_t offset) {
        return Dword(offset) | uint64_t{Dword(static_cast<uint16_t>(offset + 4))} << 32;
    }
    std::string LongName() { return machine.memory.ReadString(kRecord + 0x2C, 260); }
    std::string ShortName() { return machine.memory.ReadString(kRecord + 0x130, 14); }

  private:
    void Fill() {
        for (uint16_t i = 0; i < kRecordSize + 2; ++i) {
            machine.memory.Write8(kRecord + i, 0x5A);
        }
    }
    void Aim(uint16_t format) {
        machine.cpu.es = kRecord.segment;
        machine.cpu.di = kRecord.offset;
        machine.cpu.si = format;
    }
};

// 2024-01-01 00:00:00 UTC, and the same as a DOS 7 file time.
constexpr time_t kWritten = 1'704'067'200;
constexpr uint64_t kWrittenFileTime = (1'704'067'200ull + 11'644'473'600ull) * 10'000'000ull;

void SetWriteTime(const std::filesystem::path& path) {
    const timespec times[2] = {{kWritten, 0}, {kWritten, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(KernelLongSearch, TheRecordHoldsTheWholeSizeThatTheDtaClamps) {
    const std::filesystem::path big = driveC.Path() / "BIG.BIN";
    if (const auto refused = testing_support::MakeSparseFile(big, (5ull << 30) + 3)) {
        GTEST_SKIP() << *refused;
    }
    SetWriteTime(big);

    machine.cpu.ds = kDta.segment;
    machine.cpu.dx = kDta.offset;
    Call(0x1A00);
    ASSERT_FALSE(CallWithPath(0x4E00, "C:\\BIG.BIN", 0x07).Carry());
    const uint16_t dtaTime = machine.memory.Read16(kDta + 0x16);
    const uint16_t dtaDate = machine.memory.Read16(kDta + 0x18);
    EXPECT_EQ(machine.memory.Read16(kDta + 0x1A), 0xFFFF) << "4Eh: 32 bits, clamped";
    EXPECT_EQ(machine.memory.Read16(kDta + 0x1C), 0xFFFF);

    Registers& r = First("C:\\BIG.BIN", 0x07);
    ASSERT_FALSE(r.Carry()) << r.ax;
    EXPECT_NE(r.ax, 0) << "a handle";
    EXPECT_EQ(r.cx, 0) << "no conversion flags";
    EXPECT_EQ(Dword(0x00), 0x20u) << "attributes: archive";
    EXPECT_EQ(Qword(0x04), 0u) << "creation time: not kept";
    EXPECT_EQ(Qword(0x0C), 0u) << "access time: not kept";
    EXPECT_EQ(Qword(0x14), uint64_t{dtaDate} << 16 | dtaTime)
        << "SI = 1: DOS date in the high word of the low double word, time in its low word";
    EXPECT_EQ(Dword(0x1C), 1u) << "size, high double word";
    EXPECT_EQ(Dword(0x20), 0x40000003u) << "size, low double word";
    EXPECT_EQ(Qword(0x24), 0u) << "reserved";
    EXPECT_EQ(LongName(), "BIG.BIN");
    EXPECT_EQ(ShortName(), "") << "empty: the long name is its 8.3 name";
    EXPECT_EQ(machine.memory.Read8(kRecord + 0x2C + 259), 0) << "the long name's field";
    EXPECT_EQ(machine.memory.Read8(kRecord + kRecordSize), 0x5A) << "nothing past 318 bytes";
    EXPECT_FALSE(Close(r.ax).Carry());

    Registers& fileTime = First("C:\\BIG.BIN", 0x07, 0, 0);
    ASSERT_FALSE(fileTime.Carry());
    EXPECT_EQ(Qword(0x14), kWrittenFileTime) << "SI = 0: 100 ns units since 1601";
    EXPECT_FALSE(Close(fileTime.ax).Carry());

    EXPECT_EQ(First("C:\\BIG.BIN", 0x07, 0, 2).ax, 0x01) << "no third time format";
    EXPECT_TRUE(machine.cpu.Carry());
    EXPECT_EQ(dos->OpenLongSearches(), 0u);
}

TEST_F(KernelLongSearch, NamesLongAndShort) {
    struct Case {
        const char* hostName;
        std::string longName;
        std::string shortName;
        uint16_t flags;
    };
    const Case cases[] = {
        {"README.TXT", "README.TXT", "", 0x0000},
        {"readme.doc", "readme.doc", "README.DOC", 0x0000},  // its case differs from the 8.3 name
        {"Long name.text", "Long name.text", "LONGNA~1.TEX", 0x0000},
        {"caf\xC3\xA9.txt", "caf\x82.txt", "CAF_~1.TXT", 0x0000},  // é is 82h in CP437
        {"\xE2\x82\xAC.txt", "?.txt", "_~1.TXT", 0x0001},          // no euro sign in CP437
        {".profile", ".profile", "PROFIL~1", 0x0000},
    };
    for (const Case& c : cases) {
        MakeFile(c.hostName);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostName);
        Registers& r = First("C:\\" + c.shortName + (c.shortName.empty() ? c.longName : ""), 0x07);
        ASSERT_FALSE(r.Carry()) << r.ax;
        EXPECT_EQ(LongName(), c.longName);
        EXPECT_EQ(ShortName(), c.shortName);
        EXPECT_EQ(r.cx, c.flags);
        Close(r.ax);
    }
}

TEST_F(KernelLongSearch, AllowedAndRequiredAttributes) {
    std::filesystem::create_directories(driveC.Path() / "SUB" / "INNER");
    MakeFile("A.TXT");
    MakeFile("B");
    MakeFile(".hidden");
    MakeFile("SUB/C.TXT");
    const std::filesystem::path readOnly = MakeFile("RO.TXT");
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    struct Case {
        std::string spec;
        uint8_t allowed;
        uint8_t required;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"C:\\*", 0x00, 0x00, {"A.TXT", "B", "RO.TXT"}},  // "*" is every name, as "*.*"
        {"C:\\*.*", 0x00, 0x00, {"A.TXT", "B", "RO.TXT"}},
        {"C:\\*.*", 0x16, 0x00, {"A.TXT", "B", ".hidden", "RO.TXT", "SUB"}},
        {"C:\\*.*", 0x16, 0x10, {"SUB"}},
        {"C:\\*.*", 0x16, 0x02, {".hidden"}},
        {"C:\\*.*", 0x16, 0x01, {"RO.TXT"}},
        {"C:\\*.*", 0x00, 0x10, {}},  // required but not allowed
        {"C:\\SUB\\*.*", 0x10, 0x10, {".", "..", "INNER"}},
        {"C:\\SUB\\*.*", 0x00, 0x00, {"C.TXT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec + " " + std::to_string(c.allowed) + " " + std::to_string(c.required));
        EXPECT_EQ(Names(c.spec, c.allowed, c.required), c.names);
    }
    EXPECT_EQ(dos->OpenLongSearches(), 0u);
}

TEST_F(KernelLongSearch, HandlesLiveUntilClosedAndSearchesKeepApart) {
    MakeFile("A.TXT");
    MakeFile("B.TXT");
    MakeFile("C.DOC");

    Registers& nothing = First("C:\\*.ZZZ", 0x16);
    EXPECT_TRUE(nothing.Carry());
    EXPECT_EQ(nothing.ax, 0x12) << "wildcards: no more files";
    EXPECT_EQ(First("C:\\NONE.TXT", 0x16).ax, 0x02) << "a plain name: file not found";
    EXPECT_EQ(First("C:\\NODIR\\*.*", 0x16).ax, 0x03);
    EXPECT_EQ(dos->OpenLongSearches(), 0u) << "a search that finds nothing takes no handle";

    const uint16_t texts = First("C:\\*.TXT", 0x16).ax;
    const uint16_t all = First("C:\\*.*", 0x16).ax;
    EXPECT_NE(texts, all);
    EXPECT_FALSE(Next(texts).Carry());
    EXPECT_EQ(LongName(), "B.TXT");
    EXPECT_FALSE(Next(all).Carry());
    EXPECT_EQ(LongName(), "B.TXT") << "each search goes on from its own place";
    EXPECT_FALSE(Next(all).Carry());
    EXPECT_EQ(LongName(), "C.DOC");

    for (int i = 0; i < 2; ++i) {
        Registers& end = Next(texts);
        EXPECT_TRUE(end.Carry());
        EXPECT_EQ(end.ax, 0x12) << "at the end, and again: the handle stays until closed";
    }
    EXPECT_FALSE(Close(texts).Carry());
    EXPECT_EQ(Next(texts).ax, 0x06) << "a closed handle";
    EXPECT_TRUE(machine.cpu.Carry());
    EXPECT_EQ(Close(texts).ax, 0x06);
    EXPECT_EQ(Close(0).ax, 0x06);
    EXPECT_FALSE(Close(all).Carry());

    // The table holds 64 searches; the 65th is refused until one is closed.
    std::vector<uint16_t> handles;
    for (int i = 0; i < 64; ++i) {
        Registers& r = First("C:\\*.*", 0x16);
        ASSERT_FALSE(r.Carry()) << i;
        handles.push_back(r.ax);
    }
    EXPECT_EQ(First("C:\\*.*", 0x16).ax, 0x04) << "too many open files";
    EXPECT_FALSE(Close(handles[10]).Carry());
    EXPECT_EQ(First("C:\\*.*", 0x16).ax, handles[10]) << "the lowest free handle";
}

TEST_F(KernelLongSearch, AnEndingProgramLetsGoOfItsSearches) {
    MakeFile("A.TXT");
    MakeFile("B.TXT");
    dos->RegisterProgram("LEAVE.COM", ModelledProgram{[&](Machine&) {
                             EXPECT_FALSE(First("C:\\*.*", 0x16).Carry());
                             EXPECT_EQ(dos->OpenLongSearches(), 2u);
                         }});
    const uint16_t kept = First("C:\\*.*", 0x16).ax;
    ASSERT_TRUE(dos->RunProgram("LEAVE.COM", "").ok());
    EXPECT_EQ(dos->OpenLongSearches(), 1u) << "the program's search is closed, its parent's kept";
    EXPECT_FALSE(Next(kept).Carry());
}

}  // namespace
}  // namespace kestrelon::testing
