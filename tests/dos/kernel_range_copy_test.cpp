// 6Fh, the kernel's own range copy between two handles: what a read and a write would do, with
// the source's holes kept where the target grows, a short count on a full disk, and a refusal
// wherever the host cannot copy so.
#include <sys/mount.h>

#include <fstream>

#include "tests/dos/file_system_mount.h"
#include "tests/dos/kernel_test_machine.h"
#include "tests/support/sparse_file.h"

namespace kestrelon::testing {
namespace {

namespace fs = std::filesystem;
using testing_support::AllocatedBytes;

constexpr uint32_t kMiB = 1 << 20;

class KernelRangeCopy : public KernelTest {
  protected:
    uint16_t Open(std::string_view path, uint8_t access) {
        Registers& opened = CallWithPath(static_cast<uint16_t>(0x3D00 | access), path);
        EXPECT_FALSE(opened.Carry()) << path;
        return opened.ax;
    }
    uint16_t Create(std::string_view path) {
        Registers& created = CallWithPath(0x3C00, path);
        EXPECT_FALSE(created.Carry()) << path;
        return created.ax;
    }
    // Carry and AX of a refusal, or the count copied.
    struct Answer {
        bool carry = false;
        uint32_t value = 0;
        bool operator==(const Answer&) const = default;
    };
    Answer CopyRange(uint16_t from, uint16_t to, uint32_t count) {
        machine.cpu.bx = from;
        machine.cpu.si = to;
        machine.cpu.cx = static_cast<uint16_t>(count >> 16);
        machine.cpu.dx = static_cast<uint16_t>(count);
        Registers& out = Call(0x6F00);
        return out.Carry() ? Answer{true, out.ax} : Answer{false, uint32_t{out.dx} << 16 | out.ax};
    }
    uint32_t Position(uint16_t handle) {
        machine.cpu.bx = handle;
        machine.cpu.cx = 0;
        machine.cpu.dx = 0;
        Registers& out = Call(0x4201);
        return uint32_t{out.dx} << 16 | out.ax;
    }
    void Seek(uint16_t handle, uint32_t position) {
        machine.cpu.bx = handle;
        machine.cpu.cx = static_cast<uint16_t>(position >> 16);
        machine.cpu.dx = static_cast<uint16_t>(position);
        Call(0x4200);
    }
    void Close(uint16_t handle) {
        machine.cpu.bx = handle;
        Call(0x3E00);
    }
    static std::string Content(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The bytes of a file at `offset`.
    static std::string BytesAt(const fs::path& path, uint64_t offset, size_t count) {
        std::ifstream in(path, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(offset));
        std::string bytes(count, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(count));
        bytes.resize(static_cast<size_t>(in.gcount()));
        return bytes;
    }
    static void WriteAt(const fs::path& path, uint64_t offset, std::string_view bytes) {
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(offset));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
};

TEST_F(KernelRangeCopy, CopiesFromBothPositionsAndMovesThemOnAsAReadAndAWrite) {
    MakeFile("SOURCE.BIN", "0123456789ABCDEF");
    MakeFile("TARGET.BIN", "xy");
    const uint16_t from = Open("SOURCE.BIN", 0x00);
    const uint16_t to = Open("TARGET.BIN", 0x02);
    Seek(from, 4);
    Seek(to, 2);
    EXPECT_EQ(CopyRange(from, to, 6), (Answer{false, 6}));
    EXPECT_EQ(Position(from), 10u);
    EXPECT_EQ(Position(to), 8u);
    EXPECT_EQ(CopyRange(from, to, 100), (Answer{false, 6})) << "short at the source's end";
    EXPECT_EQ(Position(from), 16u);
    EXPECT_EQ(Position(to), 14u);
    EXPECT_EQ(CopyRange(from, to, 100), (Answer{false, 0}));
    machine.cpu.bx = to;
    EXPECT_EQ(Call(0x4400).dx & 0x40, 0) << "the target counts as written";
    Close(from);
    Close(to);
    EXPECT_EQ(Content(driveC.Path() / "TARGET.BIN"), "xy456789ABCDEF");
}

// Every refusal leaves both files and positions as they were, so that 3Fh and 40h can go on.
TEST_F(KernelRangeCopy, RefusesDevicesClosedHandlesAndTheWrongAccess) {
    MakeFile("SOURCE.BIN", "source");
    MakeFile("TARGET.BIN", "target");
    const uint16_t source = Open("SOURCE.BIN", 0x00);
    const uint16_t sourceWriteOnly = Open("SOURCE.BIN", 0x01);
    const uint16_t target = Open("TARGET.BIN", 0x02);
    const uint16_t targetReadOnly = Open("TARGET.BIN", 0x00);
    const uint16_t nul = Open("NUL", 0x02);
    const uint16_t console = Open("CON", 0x02);
    struct Case {
        const char* what;
        uint16_t from;
        uint16_t to;
        uint16_t error;
    };
    const Case cases[] = {
        {"from a device", nul, target, 0x01},
        {"to a device", source, console, 0x01},
        {"from a handle not open", 0x30, target, 0x06},
        {"to a handle not open", source, 0x30, 0x06},
        {"from a file open for writing only", sourceWriteOnly, target, 0x05},
        {"to a file open for reading only", source, targetReadOnly, 0x05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CopyRange(c.from, c.to, 4), (Answer{true, c.error}));
        EXPECT_EQ(Position(source), 0u);
        EXPECT_EQ(Position(target), 0u);
    }
    EXPECT_TRUE(screen.empty()) << "nothing reached the console";
    EXPECT_EQ(Content(driveC.Path() / "TARGET.BIN"), "target");
}

// A source of 64 MiB with data at its start and in its middle and a hole to its end, copied in
// pieces of 8 MiB: into a new file the holes stay holes; over a file's own bytes the source's
// hole arrives as the zeros a read gives.
TEST_F(KernelRangeCopy, AHoleStaysAHoleWhereTheTargetGrowsAndIsZerosOverItsBytes) {
    const fs::path source = driveC.Path() / "SPARSE.BIN";
    if (std::optional<std::string> refused = testing_support::MakeSparseFile(source, 64 * kMiB)) {
        GTEST_SKIP() << *refused;
    }
    WriteAt(source, 0, "head");
    WriteAt(source, 40 * kMiB - 2, "middle");
    if (AllocatedBytes(source) > 4 * kMiB) {
        GTEST_SKIP() << "the file system keeps no holes";
    }
    MakeFile("OLD.BIN", std::string(64 * 1024, 'x'));
    for (const char* name : {"NEW.BIN", "OLD.BIN"}) {
        SCOPED_TRACE(name);
        const uint16_t from = Open("SPARSE.BIN", 0x00);
        const uint16_t to = fs::exists(driveC.Path() / name) ? Open(name, 0x02) : Create(name);
        uint32_t total = 0;
        for (;;) {
            const Answer piece = CopyRange(from, to, 8 * kMiB);
            ASSERT_FALSE(piece.carry);
            total += piece.value;
            if (piece.value < 8 * kMiB) {
                break;
            }
        }
        EXPECT_EQ(total, 64 * kMiB);
        EXPECT_EQ(Position(to), 64 * kMiB);
        Close(from);
        Close(to);
        const fs::path target = driveC.Path() / name;
        EXPECT_EQ(fs::file_size(target), 64 * kMiB) << "a hole at the end still counts";
        EXPECT_EQ(BytesAt(target, 0, 4), "head");
        EXPECT_EQ(BytesAt(target, 40 * kMiB - 2, 6), "middle");
        EXPECT_EQ(BytesAt(target, 4, 8), std::string(8, '\0'));
        EXPECT_EQ(BytesAt(target, 64 * 1024 - 8, 16), std::string(16, '\0'))
            << "the target's old bytes under the source's hole";
        EXPECT_LT(AllocatedBytes(target), 4 * kMiB);
    }
}

// A file system of 64 KiB over a directory of drive C: a copy inside it stops short when it is
// full; a copy from it to another file system is refused.
TEST_F(KernelRangeCopy, AFullDiskGivesAShortCountAndAnotherFileSystemARefusal) {
    const fs::path small = driveC.Path() / "SMALL";
    fs::create_directories(small);
    PrivateMount mount(small, "tmpfs");
    if (!mount.Mounted()) {
        GTEST_SKIP() << mount.Why();
    }
    ASSERT_EQ(::mount(nullptr, small.c_str(), nullptr, MS_REMOUNT, "size=64k"), 0);
    std::ofstream(small / "SOURCE.BIN", std::ios::binary) << std::string(40 * 1024, 's');

    const uint16_t from = Open("SMALL\\SOURCE.BIN", 0x00);
    const uint16_t full = Create("SMALL\\FULL.BIN");
    const Answer shortCopy = CopyRange(from, full, 40 * 1024);
    ASSERT_FALSE(shortCopy.carry);
    EXPECT_LT(shortCopy.value, 40u * 1024);
    EXPECT_EQ(Position(from), shortCopy.value);
    EXPECT_EQ(Position(full), shortCopy.value);
    EXPECT_EQ(CopyRange(from, full, 40 * 1024), (Answer{false, 0})) << "full: nothing more";

    Seek(from, 0);
    const uint16_t elsewhere = Create("ELSE.BIN");
    EXPECT_EQ(CopyRange(from, elsewhere, 40 * 1024), (Answer{true, 0x01}));
    EXPECT_EQ(Position(from), 0u);
    EXPECT_EQ(Position(elsewhere), 0u);
    Close(from);
    Close(full);
    Close(elsewhere);
}

}  // namespace
}  // namespace kestrelon::testing
