// The Disk free space window over the real DOS kernel: the drive prompt and the drive put back,
// Esc, the figures in their fields (a 2 TiB tmpfs among them), a DOS without the 32-bit call,
// and a drive that cannot be read.
#include "commands/disk_free_command.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/services/dos_calls.h"
#include "tests/browser/list_fixture.h"
#include "tests/dos/file_system_mount.h"

namespace kestrelon {
namespace {

using shell_testing::ListFixture;
using shell_testing::OutOfKeys;

constexpr FarPtr kTestHandlers{0xE100, 0x0000};
constexpr uint8_t kWindowColour = 0x28;

TEST(FigureText, ZeroFieldsGrowToTheFrameThenScaleByKibibytes) {
    struct Case {
        uint64_t value;
        size_t width;
        const char* text;
    };
    const Case cases[] = {
        {0, 8, "00000000"},
        {512, 3, "512"},
        {42, 3, "042"},
        {8, 1, "8"},
        {128, 1, "128"},                     // sectors per cluster take the cells they need
        {12345678, 6, "12345678"},           // past the zeros, up to the frame
        {999999999, 8, "999999999"},         // nine cells: the last inside the frame
        {1000000000, 8, "976562K"},          // ten digits: in KiB
        {uint64_t{2} << 40, 8, "2097152M"},  // 2 TiB
        {2000398934016, 8, "1907729M"},      // a "2 TB" disk
        {UINT64_MAX, 8, "16777215T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string text = FigureText(c.value, c.width);
        EXPECT_EQ(text, c.text);
        EXPECT_LE(text.size(), kFigureCells);
    }
}

class DiskFreeWindow : public ListFixture {
  protected:
    DiskFreeWindow() {
        MakeFiles(12);
        Show();
        HideCursorBar(shell);
        PutCursor(1, 3);
        ShowCursorBar(shell);
        slot = shell.list.cursorSlot;
        listScreen = Screen();
        scheme = shell.video;
    }

    std::vector<std::string> Screen() {
        std::vector<std::string> rows;
        for (int row = 0; row < 25; ++row) {
            rows.push_back(Page().Text(row) + Page().Attrs(row));
        }
        return rows;
    }

    // Runs the command until it waits for the key that closes the figures: the window stays
    // on the page as it was at that moment.
    void RunUntilTheLastKey(std::string_view keys) {
        Type(keys);
        EXPECT_THROW(DiskFreeCommand(shell), OutOfKeys);
    }
    std::string Row(int row) { return Page().Text(row, 38, 70); }
    // The nine cells of a figure, without the blanks after it.
    std::string Field(int row) {
        std::string text = Page().Text(row, 61, 69);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    uint8_t CurrentDrive() { return DosCurrentDrive(shell.services); }

    uint16_t slot = 0;
    std::vector<std::string> listScreen;
    VideoState scheme;
};

TEST_F(DiskFreeWindow, FirstUseOffersTheCurrentDriveAndShowsItsFigures) {
    RunUntilTheLastKey("");
    EXPECT_EQ(Page().Text(3, 40, 47), "Drive? C");
    EXPECT_EQ(Page().Attr(3, 47), kWindowColour);
    RunUntilTheLastKey("<Enter>");
    EXPECT_EQ(Row(0), "╔═══════════════════════════════╗");
    EXPECT_EQ(Row(1), "║        DISK FREE SPACE        ║");
    EXPECT_EQ(Row(2), "╟───────────────────────────────╢");
    EXPECT_EQ(Page().Text(3, 40, 61), "Disk Free Space for: C");
    EXPECT_EQ(Page().Text(5, 40, 63), "   Bytes per Sector: 512");
    EXPECT_EQ(Row(9), "╚═══════════════════════════════╝");
    EXPECT_EQ(Page().Attr(5, 61), kWindowColour);

    // The free space moves as the host works: only its form is compared.
    const ExtendedDiskFree space = DosGetExtendedFreeSpace(shell.services, 2).value();
    EXPECT_EQ(Page().Text(4, 40, 60), "Free Space in Bytes: ");
    EXPECT_EQ(Field(4).find_first_not_of("0123456789KMGT"), std::string::npos) << Field(4);
    EXPECT_GE(Field(4).size(), 8u);
    EXPECT_EQ(Field(6), FigureText(space.sectorsPerCluster, 1));
    EXPECT_EQ(Field(7), FigureText(space.totalClusters, 6));
    EXPECT_EQ(Field(8), FigureText(space.TotalBytes(), 8));
}

TEST_F(DiskFreeWindow, AnotherDriveIsShownButTheCurrentDriveStaysAndTheChoiceIsKept) {
    RunUntilTheLastKey("a<Enter>");
    EXPECT_EQ(Page().Text(3, 40, 61), "Disk Free Space for: A");
    EXPECT_EQ(CurrentDrive(), 2) << "C: is still current";
    EXPECT_EQ(shell.prompts.lastDriveLetter, 'A');

    RunUntilTheLastKey("");  // the prompt of the next use waits
    EXPECT_EQ(Page().Text(3, 40, 47), "Drive? A") << "the last choice offered";
}

TEST_F(DiskFreeWindow, TheListComesBackWithItsCursorAfterTheFiguresAndAfterEsc) {
    for (const char* keys : {"<Enter>x", "<Esc>"}) {
        SCOPED_TRACE(keys);
        Type(keys);
        DiskFreeCommand(shell);
        EXPECT_TRUE(pc.keyboard.Done());
        EXPECT_EQ(Screen(), listScreen) << "the page, with the bar on the same entry";
        EXPECT_EQ(shell.list.cursorSlot, slot);
        EXPECT_EQ(shell.video.attrWindow, scheme.attrWindow) << "the scheme restored";
        EXPECT_EQ(CurrentDrive(), 2);
    }
    // Esc emptied the kept answer: the next use offers the current drive again.
    Type("a<Enter>x");
    DiskFreeCommand(shell);
    Type("<Esc>");
    DiskFreeCommand(shell);
    RunUntilTheLastKey("");
    EXPECT_EQ(Page().Text(3, 40, 47), "Drive? C");
}

TEST_F(DiskFreeWindow, ATwoTebibyteDriveShowsEveryFigureWithoutOverflow) {
    testing::PrivateMount tmpfs(pc.driveA.Path(), "tmpfs");
    if (!tmpfs.Mounted()) {
        GTEST_SKIP() << tmpfs.Why();
    }
    ASSERT_EQ(mount(nullptr, pc.driveA.Path().c_str(), nullptr, MS_REMOUNT, "size=2T"), 0);
    RunUntilTheLastKey("a<Enter>");
    EXPECT_EQ(Page().Text(4, 40, 69), "Free Space in Bytes: 2097152M ");
    EXPECT_EQ(Page().Text(5, 40, 69), "   Bytes per Sector: 512      ");
    EXPECT_EQ(Page().Text(6, 40, 69), "Sectors per Cluster: 8        ");
    EXPECT_EQ(Page().Text(7, 40, 69), "Total # of Clusters: 536870912");
    EXPECT_EQ(Page().Text(8, 40, 69), "   Total Disk Space: 2097152M ");
    EXPECT_EQ(Page().Text(4, 70, 70), "║") << "the frame untouched";
}

TEST_F(DiskFreeWindow, ADosWithoutTheThirtyTwoBitCallGivesTheFiguresOf36h) {
    // An INT 21h in front of the kernel that answers 7303h as an older DOS does (AL = 00h), and
    // 36h with a disk of its own: 4 sectors of 512 bytes a cluster, 1000 of 20000 clusters free.
    Machine& machine = pc.pc.machine;
    const FarPtr kernel = machine.GetVector(0x21);
    machine.PlaceHandler(kTestHandlers, [kernel](Machine& m) {
        if (m.cpu.ax.x == 0x7303) {
            m.cpu.ax.SetLow(0x00);
            m.cpu.SetCarry(false);
            return;
        }
        if (m.cpu.ax.High() == 0x36) {
            m.cpu.ax.x = 4;
            m.cpu.bx.x = 1000;
            m.cpu.cx.x = 512;
            m.cpu.dx.x = 20000;
            return;
        }
        m.Jump(kernel);
    });
    machine.SetVector(0x21, kTestHandlers);
    RunUntilTheLastKey("<Enter>");
    EXPECT_EQ(Field(4), "02048000");
    EXPECT_EQ(Field(5), "512");
    EXPECT_EQ(Field(6), "4");
    EXPECT_EQ(Field(7), "020000");
    EXPECT_EQ(Field(8), "40960000");
}

TEST_F(DiskFreeWindow, ADriveThatCannotBeReadHasItsCriticalErrorThenEmptyFields) {
    // The drive's directory is gone; the critical error is answered Retry once, then Ignore.
    std::filesystem::remove_all(pc.driveA.Path());
    Machine& machine = pc.pc.machine;
    int raised = 0;
    machine.PlaceHandler(kTestHandlers, [&raised](Machine& m) {
        ++raised;
        m.cpu.ax.SetLow(raised == 1 ? 0x01 : 0x00);
    });
    machine.SetVector(0x24, kTestHandlers);
    RunUntilTheLastKey("a<Enter>");
    EXPECT_EQ(raised, 2) << "Retry asks DOS again";
    EXPECT_EQ(Page().Text(3, 40, 61), "Disk Free Space for: A");
    for (int row = 4; row <= 8; ++row) {
        EXPECT_EQ(Page().Text(row, 61, 69), "         ") << "no figures on row " << row;
    }
    EXPECT_EQ(Page().Text(4, 40, 60), "Free Space in Bytes: ");
    EXPECT_EQ(CurrentDrive(), 2);
}

}  // namespace
}  // namespace kestrelon
