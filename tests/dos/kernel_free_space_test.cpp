// Function 7303h, the free space of a drive in 32-bit counts: the host's own figures, sizes
// that 36h's 16-bit registers cannot hold (tmpfs drives of 2 and 20 TiB), and its refusals.
#include <sys/statvfs.h>

#include <cstdint>

#include "platform/dos/dos_layout.h"
#include "tests/dos/file_system_mount.h"
#include "tests/dos/kernel_test_machine.h"

namespace kestrelon::testing {
namespace {

namespace record = dos::free_space_record;

// These tests have INT 21h 7303h fill a record in DOS memory, read it back into Figures and
// compare it with the host's statvfs or with the size of a tmpfs mounted over drive D. Ask
// prepares the record and makes the call, and Answer decodes whatever the record then holds, so
// Answer means something only after an Ask without carry. Refused calls are checked through the
// record's first word, which Ask clears beforehand.
constexpr FarPtr kRecord{kScratch, 0x0400};
constexpr uint64_t kTiB = uint64_t{1} << 40;

struct Figures {
    uint16_t size = 0;
    uint32_t sectorsPerCluster = 0;
    uint32_t bytesPerSector = 0;
    uint32_t freeClusters = 0;
    uint32_t totalClusters = 0;
    uint32_t totalSectors = 0;
    uint64_t TotalBytes() const {
        // The first factor is widened so the whole product is 64-bit: 8 * 512 * 536,870,912 is
        // 2^41, which 32 bits would cut to 0.
        return uint64_t{sectorsPerCluster} * bytesPerSector * totalClusters;
    }
};

class KernelFreeSpace : public KernelTest {
  protected:
    // 7303h for the root text, the record at kRecord with room for cx bytes.
    Registers& Ask(std::string_view root, uint16_t cx = record::kRecordSize, uint16_t ax = 0x7303) {
        // Clears the first word, so a refused call can be seen to have written nothing there and a
        // size left by an earlier call cannot pass as new.
        machine.memory.Write16(kRecord, 0);
        machine.cpu.es = kRecord.segment;
        machine.cpu.di = kRecord.offset;
        return CallWithPath(ax, root, cx);
    }
    uint32_t Read32(uint16_t offset) const {
        // The record's 32-bit fields lie low word first, so the word two bytes on is the upper
        // half.
        return uint32_t{machine.memory.Read16(kRecord + offset)} |
               uint32_t{machine.memory.Read16(kRecord + static_cast<uint16_t>(offset + 2))} << 16;
    }
    Figures Answer() const {
        return Figures{machine.memory.Read16(kRecord + record::kSize),
                       Read32(record::kSectorsPerCluster),
                       Read32(record::kBytesPerSector),
                       Read32(record::kFreeClusters),
                       Read32(record::kTotalClusters),
                       Read32(record::kTotalSectors)};
    }
};

TEST_F(KernelFreeSpace, GivesTheHostFiguresInClustersOfTheHostBlock) {
    struct statvfs host {};
    ASSERT_EQ(statvfs(driveC.Path().c_str(), &host), 0);
    ASSERT_FALSE(Ask("C:\\").Carry());
    const Figures figures = Answer();
    EXPECT_EQ(figures.size, record::kRecordSize);
    EXPECT_EQ(figures.bytesPerSector, 512u);
    // The host's numbers pass through unchanged only if the block count fits 32 bits and the block
    // is a whole number of 512-byte sectors; a 4096-byte block gives 8. On other hosts only the
    // relations between the fields are checked.
    if (host.f_blocks <= 0xFFFFFFFF && host.f_frsize % 512 == 0) {
        EXPECT_EQ(figures.sectorsPerCluster, host.f_frsize / 512);
        EXPECT_EQ(figures.totalClusters, host.f_blocks);
    }
    EXPECT_LE(figures.freeClusters, figures.totalClusters);
    EXPECT_EQ(figures.totalSectors, figures.totalClusters * figures.sectorsPerCluster);
    EXPECT_FALSE(Ask("c:").Carry()) << "the backslash may be left off, the letter in either case";
}

TEST_F(KernelFreeSpace, HoldsSizesPastWhat36hCanSay) {
    struct Case {
        const char* size;
        uint64_t bytes;
        uint32_t sectorsPerCluster;
    };
    // With 16 sectors a cluster is 8 KiB, and 20 TiB becomes 2,684,354,560 clusters, which fits 32
    // bits again. Both rows must still multiply out to the exact size in bytes.
    const Case cases[] = {
        {"size=2T", 2 * kTiB, 8},  // 536,870,912 clusters of 4 KiB
        // 5,368,709,120 blocks of 4 KiB are past 32 bits: the cluster doubles.
        {"size=20T", 20 * kTiB, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Mounted anew for each row, so no files use up space and free clusters can be compared
        // with the total.
        PrivateMount tmpfs(driveD.Path(), "tmpfs");
        if (!tmpfs.Mounted()) {
            // Skipping leaves the whole test, so the remaining rows are not tried either.
            GTEST_SKIP() << tmpfs.Why();
        }
        // The size is set by a remount, as the first mount names only the directory and the type.
        ASSERT_EQ(::mount(nullptr, driveD.Path().c_str(), nullptr, MS_REMOUNT, c.size), 0);
        ASSERT_FALSE(Ask("D:\\").Carry());
        const Figures figures = Answer();
        EXPECT_EQ(figures.sectorsPerCluster, c.sectorsPerCluster);
        EXPECT_EQ(figures.TotalBytes(), c.bytes);
        EXPECT_EQ(figures.freeClusters, figures.totalClusters) << "an empty tmpfs";

        // 36h clamps at 16 bits: the same drive in its registers says far less.
        machine.cpu.dx = 4;
        // DX = 4 is D:, counted from 1.
        Registers& old = Call(0x3600);
        // Three 16-bit factors can pass 32 bits together, so the product starts from a 64-bit
        // value.
        EXPECT_LT(uint64_t{old.ax} * old.cx * old.dx, c.bytes);
    }
}

TEST_F(KernelFreeSpace, RefusesDrivesTextsAndRecordsItCannotServe) {
    struct Case {
        const char* what;
        std::string_view root;
        uint16_t cx;
        uint16_t ax;
        uint16_t error;
    };
    // Drive and root text errors give 0Fh, a short record 18h and an unknown function 01h. One
    // byte too few is enough for a refusal: the record is never filled in part.
    const Case cases[] = {
        {"an unmapped drive", "Q:\\", record::kRecordSize, 0x7303, 0x0F},
        {"a path, not a root", "C:\\DOS", record::kRecordSize, 0x7303, 0x0F},
        {"no drive letter", "1:\\", record::kRecordSize, 0x7303, 0x0F},
        {"a record too short", "C:\\", record::kRecordSize - 1, 0x7303, 0x18},
        {"another 73h function", "C:\\", record::kRecordSize, 0x7302, 0x01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Registers& r = Ask(c.root, c.cx, c.ax);
        EXPECT_TRUE(r.Carry());
        EXPECT_EQ(r.ax, c.error);
        EXPECT_EQ(machine.memory.Read16(kRecord), 0) << "nothing filled";
    }
}

}  // namespace
}  // namespace kestrelon::testing
