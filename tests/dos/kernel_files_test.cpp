// Drives, directories, attributes and handles through INT 21h over real directories.
#include <sys/stat.h>

#include <fstream>

#include "tests/dos/kernel_test_machine.h"

namespace kestrelon::testing {
namespace {

constexpr FarPtr kBuffer{kScratch, 0x0400};

class KernelFiles : public KernelTest {
  protected:
    std::string CurrentDirectory(uint8_t drive) {
        machine.cpu.dx = drive;
        machine.cpu.ds = kBuffer.segment;
        machine.cpu.si = kBuffer.offset;
        Registers& r = Call(0x4700);
        EXPECT_FALSE(r.Carry());
        return machine.memory.ReadString(kBuffer, 64);
    }
};

TEST_F(KernelFiles, ChangeDirectoryThenCurrentDirectory) {
    std::filesystem::create_directories(driveC.Path() / "DOS" / "UTIL");
    EXPECT_EQ(CurrentDirectory(0), "");
    ASSERT_FALSE(CallWithPath(0x3B00, "\\DOS\\UTIL").Carry());
    EXPECT_EQ(CurrentDirectory(0), "DOS\\UTIL");
    EXPECT_EQ(CurrentDirectory(3), "DOS\\UTIL") << "drive 3 is C:";
    ASSERT_FALSE(CallWithPath(0x3B00, "..").Carry());
    EXPECT_EQ(CurrentDirectory(0), "DOS");

    Registers& missing = CallWithPath(0x3B00, "NOWHERE");
    EXPECT_TRUE(missing.Carry());
    EXPECT_EQ(missing.ax, 0x03);
    EXPECT_EQ(CurrentDirectory(0), "DOS") << "a failed change leaves the directory";

    machine.cpu.dx = 26;  // Z: is not mapped
    machine.cpu.ds = kBuffer.segment;
    machine.cpu.si = kBuffer.offset;
    Registers& bad = Call(0x4700);
    EXPECT_TRUE(bad.Carry());
    EXPECT_EQ(bad.ax, 0x0F);
}

TEST_F(KernelFiles, SelectAndGetDrive) {
    EXPECT_EQ(Call(0x1900).ax.Low(), 2) << "C:";
    machine.cpu.dx = 3;
    Registers& r = Call(0x0E00);
    EXPECT_GE(r.ax.Low(), 4) << "AL = number of drives";
    EXPECT_EQ(Call(0x1900).ax.Low(), 3);
    machine.cpu.dx = 20;  // unmapped: nothing changes
    Call(0x0E00);
    EXPECT_EQ(Call(0x1900).ax.Low(), 3);
}

TEST_F(KernelFiles, FreeSpaceGivesConsistentSixteenBitFigures) {
    machine.cpu.dx = 0;
    Registers& r = Call(0x3600);
    ASSERT_NE(r.ax, 0xFFFF);
    EXPECT_GT(r.ax, 0) << "sectors per cluster";
    EXPECT_GT(r.cx, 0) << "bytes per sector";
    EXPECT_GT(r.dx, 0) << "total clusters";
    EXPECT_LE(r.bx, r.dx) << "free clusters within the total";
    machine.cpu.dx = 25;  // Y: unmapped
    EXPECT_EQ(Call(0x3600).ax, 0xFFFF);
}

TEST_F(KernelFiles, DeleteRefusesReadOnlyFiles) {
    std::filesystem::path file = MakeFile("KEEP.TXT", "data");
    std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    Registers& r = CallWithPath(0x4100, "KEEP.TXT");
    EXPECT_TRUE(r.Carry());
    EXPECT_EQ(r.ax, 0x05);
    EXPECT_TRUE(std::filesystem::exists(file));
    Registers& info = Call(0x5900);
    EXPECT_EQ(info.ax, 0x05) << "59h reports the last error";

    MakeFile("GONE.TXT");
    EXPECT_FALSE(CallWithPath(0x4100, "gone.txt").Carry());
    EXPECT_FALSE(std::filesystem::exists(driveC.Path() / "GONE.TXT"));
}

TEST_F(KernelFiles, RenameNeverCrossesDrivesNorReplaces) {
    MakeFile("OLD.TXT");
    MakeFile("TAKEN.TXT");
    struct Row {
        const char* to;
        uint16_t error;
    };
    for (Row row : {Row{"D:\\NEW.TXT", 0x11}, Row{"TAKEN.TXT", 0x05}}) {
        Put(FarPtr{kScratch, 0x0200}, row.to);
        machine.cpu.es = kScratch;
        machine.cpu.di = 0x0200;
        Registers& r = CallWithPath(0x5600, "OLD.TXT");
        EXPECT_TRUE(r.Carry()) << row.to;
        EXPECT_EQ(r.ax, row.error) << row.to;
    }
    Put(FarPtr{kScratch, 0x0200}, "NEW.TXT");
    machine.cpu.es = kScratch;
    machine.cpu.di = 0x0200;
    EXPECT_FALSE(CallWithPath(0x5600, "OLD.TXT").Carry());
    EXPECT_TRUE(std::filesystem::exists(driveC.Path() / "NEW.TXT"));
}

TEST_F(KernelFiles, CreateNewNeverReachesAnExistingFile) {
    std::filesystem::path kept = MakeFile("KEPT.TXT", "data");
    Registers& refused = CallWithPath(0x5B00, "kept.txt");
    EXPECT_TRUE(refused.Carry());
    EXPECT_EQ(refused.ax, 0x50);
    EXPECT_EQ(std::filesystem::file_size(kept), 4u) << "not truncated";
    Registers& made = CallWithPath(0x5B00, "FRESH.TXT");
    ASSERT_FALSE(made.Carry());
    machine.cpu.bx = made.ax;
    Call(0x3E00);
    EXPECT_TRUE(std::filesystem::exists(driveC.Path() / "FRESH.TXT"));
}

// 6Eh: a finished copy takes the place of the file it replaces, in one step.
TEST_F(KernelFiles, ReplaceTakesTheTargetsPlaceOnlyBesideAWritableFile) {
    std::filesystem::create_directories(driveC.Path() / "SUB");
    MakeFile("NEW.TMP", "new");
    std::filesystem::path old = MakeFile("OLD.TXT", "old");
    std::filesystem::permissions(old, std::filesystem::perms(0640));
    MakeFile("SUB/OTHER.TXT", "other");
    std::ofstream(driveD.Path() / "X.TXT") << "on D:";
    std::filesystem::path locked = MakeFile("LOCKED.TXT", "locked");
    std::filesystem::permissions(locked, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    auto replace = [&](const char* from, const char* to) -> Registers& {
        Put(FarPtr{kScratch, 0x0200}, to);
        machine.cpu.es = kScratch;
        machine.cpu.di = 0x0200;
        return CallWithPath(0x6E00, from);
    };
    struct Row {
        const char* to;
        uint16_t error;
    };
    for (Row row : {Row{"MISSING.TXT", 0x02}, Row{"LOCKED.TXT", 0x05}, Row{"SUB\\OTHER.TXT", 0x05},
                    Row{"NEW.TMP", 0x05}, Row{"D:\\X.TXT", 0x11}}) {
        Registers& r = replace("NEW.TMP", row.to);
        EXPECT_TRUE(r.Carry()) << row.to;
        EXPECT_EQ(r.ax, row.error) << row.to;
    }
    EXPECT_TRUE(std::filesystem::exists(driveC.Path() / "NEW.TMP"));
    EXPECT_FALSE(replace("NEW.TMP", "old.txt").Carry());
    EXPECT_FALSE(std::filesystem::exists(driveC.Path() / "NEW.TMP"));
    std::ifstream in(old);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    EXPECT_EQ(std::filesystem::status(old).permissions(), std::filesystem::perms(0640))
        << "the replaced file's permissions stay";
}

// 71A6h: two handles reach the same file when serial and index agree.
TEST_F(KernelFiles, FileInfoByHandleTellsOneFileFromAnother) {
    std::filesystem::path file = MakeFile("ONE.TXT", "12345");
    MakeFile("TWO.TXT", "12345");
    std::filesystem::create_hard_link(file, driveC.Path() / "LINK.TXT");
    struct Info {
        uint32_t serial = 0;
        uint64_t index = 0;
        uint32_t size = 0;
        uint32_t links = 0;
    };
    auto info = [&](const char* name) {
        Registers& opened = CallWithPath(0x3D00, name);
        EXPECT_FALSE(opened.Carry()) << name;
        const uint16_t handle = opened.ax;
        machine.cpu.bx = handle;
        machine.cpu.ds = kBuffer.segment;
        machine.cpu.dx = kBuffer.offset;
        EXPECT_FALSE(Call(0x71A6).Carry()) << name;
        auto get32 = [&](uint16_t offset) {
            return uint32_t{machine.memory.Read16(kBuffer + offset)} |
                   uint32_t{machine.memory.Read16(kBuffer + static_cast<uint16_t>(offset + 2))}
                       << 16;
        };
        Info result{get32(0x1C), uint64_t{get32(0x2C)} << 32 | get32(0x30), get32(0x24),
                    get32(0x28)};
        machine.cpu.bx = handle;
        Call(0x3E00);
        return result;
    };
    const Info one = info("ONE.TXT");
    const Info link = info("LINK.TXT");
    const Info two = info("TWO.TXT");
    EXPECT_EQ(one.size, 5u);
    EXPECT_EQ(one.links, 2u);
    EXPECT_EQ(one.serial, link.serial);
    EXPECT_EQ(one.index, link.index) << "a hard link is the same file";
    EXPECT_NE(one.index, two.index);
    machine.cpu.bx = 0x30;  // not open
    EXPECT_EQ(Call(0x71A6).ax, 0x06);
}

TEST_F(KernelFiles, GetAndSetAttributes) {
    std::filesystem::path file = MakeFile("ATTR.TXT");
    Registers& get = CallWithPath(0x4300, "ATTR.TXT");
    ASSERT_FALSE(get.Carry());
    EXPECT_EQ(get.cx & 0x01, 0);

    EXPECT_FALSE(CallWithPath(0x4301, "ATTR.TXT", 0x01).Carry());
    EXPECT_EQ(CallWithPath(0x4300, "ATTR.TXT").cx & 0x01, 0x01);
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::owner_write,
              std::filesystem::perms::none);
    EXPECT_FALSE(CallWithPath(0x4301, "ATTR.TXT", 0x00).Carry());
    EXPECT_EQ(CallWithPath(0x4300, "ATTR.TXT").cx & 0x01, 0x00);

    EXPECT_EQ(CallWithPath(0x4300, "NONE.TXT").ax, 0x02);
    EXPECT_EQ(CallWithPath(0x4302, "ATTR.TXT").ax, 0x01) << "no such subfunction";
}

TEST_F(KernelFiles, HandlesCreateWriteSeekReadAndClose) {
    Registers& created = CallWithPath(0x3C00, "DATA.BIN", 0);
    ASSERT_FALSE(created.Carry());
    uint16_t handle = created.ax;
    EXPECT_GE(handle, 5) << "0-4 are the standard devices";
    Put(kBuffer, "hello, world");
    auto transfer = [&](uint16_t ax, uint16_t count) -> Registers& {
        machine.cpu.bx = handle;
        machine.cpu.cx = count;
        machine.cpu.ds = kBuffer.segment;
        machine.cpu.dx = kBuffer.offset;
        return Call(ax);
    };
    EXPECT_EQ(transfer(0x4000, 12).ax, 12);
    machine.cpu.bx = handle;
    machine.cpu.cx = 0xFFFF;  // -5 from the end
    machine.cpu.dx = 0xFFFB;
    Registers& seek = Call(0x4202);
    ASSERT_FALSE(seek.Carry());
    EXPECT_EQ(seek.dx, 0);
    EXPECT_EQ(seek.ax, 7);
    Registers& read = transfer(0x3F00, 100);
    EXPECT_EQ(read.ax, 5);
    EXPECT_EQ(machine.memory.ReadString(kBuffer, 5), "world");

    machine.cpu.bx = handle;
    machine.cpu.cx = 0;
    machine.cpu.dx = 5;
    Call(0x4200);
    EXPECT_EQ(transfer(0x4000, 0).ax, 0) << "writing 0 bytes cuts the file here";

    machine.cpu.bx = handle;
    machine.cpu.cx = 0x1234;
    machine.cpu.dx = 0x5678;
    EXPECT_FALSE(Call(0x5701).Carry());
    machine.cpu.bx = handle;
    Registers& stamp = Call(0x5700);
    EXPECT_EQ(stamp.cx & ~0x1F, 0x1234 & ~0x1F);
    EXPECT_EQ(stamp.dx, 0x5678);

    machine.cpu.bx = handle;
    EXPECT_FALSE(Call(0x3E00).Carry());
    EXPECT_EQ(std::filesystem::file_size(driveC.Path() / "DATA.BIN"), 5u);
    machine.cpu.bx = handle;
    Registers& again = Call(0x3E00);
    EXPECT_TRUE(again.Carry());
    EXPECT_EQ(again.ax, 0x06);

    Registers& badMode = CallWithPath(0x3D07, "DATA.BIN");
    EXPECT_EQ(badMode.ax, 0x0C);
    Registers& readOnly = CallWithPath(0x3D00, "DATA.BIN");
    ASSERT_FALSE(readOnly.Carry());
    handle = readOnly.ax;
    EXPECT_EQ(transfer(0x4000, 1).ax, 0x05) << "writing a handle opened for reading";
}

TEST_F(KernelFiles, StandardOutputAndPrinterHandlesReachTheirDevices) {
    Put(kBuffer, "hi");
    for (uint16_t handle : {uint16_t{1}, uint16_t{2}, uint16_t{4}}) {
        machine.cpu.bx = handle;
        machine.cpu.cx = 2;
        machine.cpu.ds = kBuffer.segment;
        machine.cpu.dx = kBuffer.offset;
        EXPECT_EQ(Call(0x4000).ax, 2);
    }
    EXPECT_EQ(screen, "hihi");
    EXPECT_EQ(printed, "hi");
    Registers& prn = CallWithPath(0x3D01, "PRN");
    ASSERT_FALSE(prn.Carry());
    machine.cpu.bx = prn.ax;
    machine.cpu.cx = 2;
    machine.cpu.dx = kBuffer.offset;
    Call(0x4000);
    EXPECT_EQ(printed, "hihi");
}

TEST_F(KernelFiles, DirectoriesAreMadeAndRemoved) {
    EXPECT_FALSE(CallWithPath(0x3900, "NEWDIR").Carry());
    EXPECT_TRUE(std::filesystem::is_directory(driveC.Path() / "NEWDIR"));
    EXPECT_EQ(CallWithPath(0x3900, "NEWDIR").ax, 0x05);
    EXPECT_FALSE(CallWithPath(0x3A00, "NEWDIR").Carry());
    EXPECT_FALSE(std::filesystem::exists(driveC.Path() / "NEWDIR"));
}

TEST_F(KernelFiles, UnknownFunctionsFailWithInvalidFunction) {
    for (int ax : {0x0300, 0x4401, 0x6C00, 0xFF00, 0x4B03}) {
        Registers& r = CallWithPath(static_cast<uint16_t>(ax), "X");
        EXPECT_TRUE(r.Carry()) << std::hex << ax;
        EXPECT_EQ(r.ax, 0x01) << std::hex << ax;
    }
}

}  // namespace
}  // namespace kestrelon::testing
