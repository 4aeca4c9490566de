// The service wrappers against the real DOS kernel over temporary directories: each failure
// comes back with the DOS error code a file command chooses its message from.
#include <gtest/gtest.h>

#include "platform/services/bios_calls.h"
#include "platform/services/dos_calls.h"
#include "platform/services/dos_file_calls.h"
#include "platform/services/dos_long_find_calls.h"
#include "platform/services/shell_data.h"
#include "tests/browser/dos_shell_pc.h"
#include "tests/support/sparse_file.h"

namespace kestrelon {
namespace {

class ServiceCalls : public shell_testing::DosShellPc, public testing::Test {
  protected:
    const Services& services() { return shell->services; }
    FarPtr Buffer() { return FarPtr{shell->copyBufferSegment, 0}; }
};

TEST_F(ServiceCalls, FailuresCarryTheDosErrorCode) {
    MakeFile(driveC.Path() / "OLD.TXT", "x");
    MakeFile(driveC.Path() / "TAKEN.TXT", "y");
    struct Case {
        const char* what;
        DosFailure got;
        DosError expected;
    };
    const Case cases[] = {
        {"open missing", DosOpen(services(), "C:\\NONE.TXT", OpenMode::Read).error(),
         DosError::FileNotFound},
        {"open in missing dir", DosOpen(services(), "C:\\NODIR\\A.TXT", OpenMode::Read).error(),
         DosError::PathNotFound},
        {"delete missing", DosDelete(services(), "C:\\NONE.TXT").error(), DosError::FileNotFound},
        {"rename onto a name", DosRename(services(), "C:\\OLD.TXT", "C:\\TAKEN.TXT").error(),
         DosError::AccessDenied},
        {"rename across drives", DosRename(services(), "C:\\OLD.TXT", "A:\\NEW.TXT").error(),
         DosError::NotSameDevice},
        {"chdir missing", DosChangeDirectory(services(), "C:\\NODIR").error(),
         DosError::PathNotFound},
        {"find nothing", DosFindFirst(services(), "C:\\*.ZZZ", kListSearchAttribute).error(),
         DosError::NoMoreFiles},
        {"close unopened", DosClose(services(), 19).error(), DosError::InvalidHandle},
        {"free space of no drive", DosGetFreeSpace(services(), 26).error(), DosError::InvalidDrive},
        {"extended free space of no drive", DosGetExtendedFreeSpace(services(), 25).error(),
         DosError::InvalidDrive},
        {"directory of no drive", DosCurrentDirectory(services(), 26).error(),
         DosError::InvalidDrive},
        {"long name of missing", DosLongPathName(services(), "C:\\NONE.TXT").error(),
         DosError::FileNotFound},
        {"size of missing", DosFileSize(services(), "C:\\NONE.TXT").error(),
         DosError::FileNotFound},
        {"long search, nothing", DosLongFindFirst(services(), "C:\\*.ZZZ", 0x16).error(),
         DosError::NoMoreFiles},
        {"long search, no handle", DosLongFindNext(services(), 7).error(), DosError::InvalidHandle},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.what;
    }
    EXPECT_TRUE(std::filesystem::exists(driveC.Path() / "TAKEN.TXT"));
}

TEST_F(ServiceCalls, FreeSpaceFiguresAreSixtyFourBitProducts) {
    DosResult<ExtendedDiskFree> space = DosGetExtendedFreeSpace(services(), 2);
    ASSERT_TRUE(space.ok());
    EXPECT_EQ(space.value().bytesPerSector, 512u);
    EXPECT_LE(space.value().FreeBytes(), space.value().TotalBytes());
    EXPECT_EQ(pc.machine.memory.ReadString(shell->Data(shell_data::kPath), 4), "C:\\");

    const ExtendedDiskFree twoTiB{8, 512, 536870912, 536870912};
    EXPECT_EQ(twoTiB.TotalBytes(), uint64_t{2} << 40);
    const ExtendedDiskFree widest{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0};
    EXPECT_EQ(widest.FreeBytes(), UINT64_MAX) << "stops at the largest figure, never wraps";
    EXPECT_EQ(widest.TotalBytes(), 0u);
    const DiskFree sixteenBit{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    EXPECT_EQ(sixteenBit.FreeBytes(), uint64_t{0xFFFF} * 0xFFFF * 0xFFFF);
}

TEST_F(ServiceCalls, FileRoundTripThroughTheCopyBuffer) {
    Memory& memory = pc.machine.memory;
    memory.WriteString(Buffer(), "HELLO");
    DosResult<uint16_t> created = DosCreate(services(), "C:\\NEW.TXT");
    ASSERT_TRUE(created.ok());
    EXPECT_EQ(DosWrite(services(), created.value(), Buffer(), 5).value(), 5);
    DosResult<FileStamp> stamp = DosGetFileStamp(services(), created.value());
    ASSERT_TRUE(stamp.ok());
    EXPECT_EQ(DosSeek(services(), created.value(), 1, SeekFrom::Start).value(), 1u);
    memory.WriteString(Buffer(), "");
    EXPECT_EQ(DosRead(services(), created.value(), Buffer(), 100).value(), 4)
        << "a created file is open for reading and writing";
    EXPECT_EQ(memory.ReadString(Buffer(), 4), "ELLO");
    EXPECT_TRUE(DosClose(services(), created.value()).ok());

    DosResult<uint16_t> opened = DosOpen(services(), "C:\\NEW.TXT", OpenMode::Read);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(DosSeek(services(), opened.value(), -2, SeekFrom::End).value(), 3u);
    EXPECT_EQ(DosRead(services(), opened.value(), Buffer(), 100).value(), 2);
    EXPECT_EQ(memory.ReadString(Buffer(), 2), "LO");
    EXPECT_TRUE(DosClose(services(), opened.value()).ok());

    EXPECT_TRUE(
        DosSetAttributes(services(), "C:\\NEW.TXT", AttributeBit(FileAttribute::ReadOnly)).ok());
    EXPECT_EQ(
        DosGetAttributes(services(), "C:\\NEW.TXT").value() & AttributeBit(FileAttribute::ReadOnly),
        AttributeBit(FileAttribute::ReadOnly));
    EXPECT_EQ(DosDelete(services(), "C:\\NEW.TXT").error(), DosError::AccessDenied);
}

TEST_F(ServiceCalls, DirectoriesAndRenameUseTwoPathAreas) {
    ASSERT_TRUE(DosMakeDirectory(services(), "C:\\SUB").ok());
    EXPECT_EQ(DosMakeDirectory(services(), "C:\\SUB").error(), DosError::AccessDenied);
    ASSERT_TRUE(DosChangeDirectory(services(), "C:\\SUB").ok());
    EXPECT_EQ(DosCurrentDirectory(services(), 3).value(), "SUB") << "drive C by number";
    ASSERT_TRUE(DosChangeDirectory(services(), "C:\\").ok());
    ASSERT_TRUE(DosRename(services(), "C:\\SUB", "C:\\OTHER").ok());
    EXPECT_TRUE(std::filesystem::is_directory(driveC.Path() / "OTHER"));
    EXPECT_TRUE(DosRemoveDirectory(services(), "C:\\OTHER").ok());
    EXPECT_EQ(DosRemoveDirectory(services(), "C:\\OTHER").error(), DosError::PathNotFound);
}

TEST_F(ServiceCalls, SearchInAChosenDtaLeavesTheOtherAlone) {
    MakeFile(driveC.Path() / "A.TXT");
    MakeFile(driveC.Path() / "B.TXT");
    const FarPtr listing = shell->Data(shell_data::kSearchDta);
    const FarPtr scan = shell->Data(shell_data::kScanDta);
    ASSERT_TRUE(DosFindFirstIn(services(), listing, "C:\\*.TXT", 0).ok());
    ASSERT_TRUE(DosFindFirstIn(services(), scan, "C:\\*.TXT", 0).ok());
    ASSERT_TRUE(DosFindNextIn(services(), listing).ok());
    Memory& memory = pc.machine.memory;
    EXPECT_EQ(memory.ReadString(listing + 0x1E, 12), "B.TXT");
    EXPECT_EQ(memory.ReadString(scan + 0x1E, 12), "A.TXT");
    EXPECT_EQ(DosGetDta(services()), listing);
    EXPECT_EQ(DosFindNextIn(services(), listing).error(), DosError::NoMoreFiles);
}

TEST_F(ServiceCalls, LongPathNameComesBackInCodePage437) {
    MakeFile(driveC.Path() /
             "Stra\xC3\x9F"
             "e und Pl\xC3\xA4tze.txt");
    DosSetDta(services(), shell->Data(shell_data::kSearchDta));
    ASSERT_TRUE(DosFindFirst(services(), "C:\\*.TXT", kListSearchAttribute).ok());
    const std::string alias =
        pc.machine.memory.ReadString(shell->Data(shell_data::kSearchDta) + 0x1E, 12);
    DosResult<std::string> longPath = DosLongPathName(services(), "C:\\" + alias);
    ASSERT_TRUE(longPath.ok());
    EXPECT_EQ(longPath.value(),
              "C:\\Stra\xE1"
              "e und Pl\x84tze.txt")
        << "ß E1h, ä 84h";
}

TEST_F(ServiceCalls, LongNameSearchGivesNamesDatesAndWholeSizes) {
    MakeFile(driveC.Path() / "Long name.txt", "12345");
    MakeFile(driveC.Path() / "SHORT.TXT", "1");
    std::filesystem::create_directory(driveC.Path() / "SUB");
    DosResult<LongSearchStart> first = DosLongFindFirst(services(), "C:\\*", 0x16);
    ASSERT_TRUE(first.ok());
    std::vector<LongFoundFile> found = {first.value().file};
    for (;;) {
        DosResult<LongFoundFile> next = DosLongFindNext(services(), first.value().handle);
        if (!next.ok()) {
            EXPECT_EQ(next.error(), DosError::NoMoreFiles);
            break;
        }
        found.push_back(next.value());
    }
    EXPECT_TRUE(DosLongFindClose(services(), first.value().handle).ok());
    EXPECT_EQ(DosLongFindClose(services(), first.value().handle).error(), DosError::InvalidHandle);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].longName, "Long name.txt");
    EXPECT_EQ(found[0].shortName, "LONGNA~1.TXT");
    EXPECT_EQ(found[0].size, 5u);
    EXPECT_EQ(found[1].shortName, "SHORT.TXT") << "the long name where the record has none";
    EXPECT_EQ(found[2].attributes, 0x10);
    const FarPtr dta = shell->Data(shell_data::kSearchDta);
    ASSERT_TRUE(DosFindFirstIn(services(), dta, "C:\\SHORT.TXT", 0).ok());
    EXPECT_EQ(found[1].time, pc.machine.memory.Read16(dta + 0x16)) << "the time 4Eh gives";
    EXPECT_EQ(found[1].date, pc.machine.memory.Read16(dta + 0x18));

    if (!testing_support::MakeSparseFile(driveC.Path() / "BIG.BIN", (5ull << 30) + 1)) {
        EXPECT_EQ(DosFileSize(services(), "C:\\BIG.BIN").value(), (5ull << 30) + 1);
    }
    EXPECT_EQ(pc.DosKernel().OpenLongSearches(), 0u) << "DosFileSize closes its search";
}

TEST_F(ServiceCalls, ClockAndNames) {
    EXPECT_EQ(DosSetTime(services(), DosTime{25, 0, 0, 0}).error(), DosError::InvalidFunction);
    EXPECT_TRUE(DosSetTime(services(), DosTime{12, 30, 0, 0}).ok());
    EXPECT_EQ(DosGetTime(services()).hour, 12);
    EXPECT_EQ(DosSetDate(services(), DosDate{2024, 2, 30}).error(), DosError::InvalidFunction);
    EXPECT_TRUE(DosSetDate(services(), DosDate{2024, 2, 29}).ok());
    const DosDate date = DosGetDate(services());
    EXPECT_EQ((DosDate{date.year, date.month, date.day, 0}), (DosDate{2024, 2, 29, 0}));
    EXPECT_EQ(date.dayOfWeek, 4) << "a Thursday";

    const ParsedName parsed = DosParseName(services(), "read*.t?t");
    EXPECT_EQ(parsed.fcbName, "READ????T?T");
    EXPECT_EQ(parsed.status, NameParse::Wildcards);
}

TEST_F(ServiceCalls, UnconfiguredPrinterIsNotReady) {
    EXPECT_FALSE(BiosPrinterStatus(pc.machine, 0).Ready());
    EXPECT_TRUE(BiosPrintCharacter(pc.machine, 0, 'A').Failed());
}

}  // namespace
}  // namespace kestrelon
