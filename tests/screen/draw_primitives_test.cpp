#include "screen/draw_primitives.h"

#include <gtest/gtest.h>

#include "platform/devices/video_adapter.h"
#include "screen/windows.h"
#include "tests/support/shell_test_pc.h"

namespace kestrelon {
namespace {

using shell_testing::ShellPc;

class DrawPrimitives : public ::testing::Test {
  protected:
    // Every cell 'x' in 4Fh, so a test sees exactly which cells a primitive wrote.
    void FillWithMarker() {
        for (uint16_t offset = 0; offset < kTextScreenBytes; offset += 2) {
            pc.pc.machine.memory.Write8(FarPtr{kColourVideoSegment, offset}, 'x');
            pc.pc.machine.memory.Write8(FarPtr{kColourVideoSegment, uint16_t(offset + 1)}, 0x4F);
        }
        shell.draw.cellsWritten = 0;
    }
    // Cells that no longer hold the marker.
    int ChangedCells() {
        int changed = 0;
        for (uint16_t offset = 0; offset < kTextScreenBytes; offset += 2) {
            Memory& memory = pc.pc.machine.memory;
            changed += memory.Read8(FarPtr{kColourVideoSegment, offset}) != 'x' ||
                       memory.Read8(FarPtr{kColourVideoSegment, uint16_t(offset + 1)}) != 0x4F;
        }
        return changed;
    }
    bool AtRetrace() {
        return (VideoAdapter::StatusAt(pc.pc.machine.Now()) &
                static_cast<uint8_t>(StatusBit::VerticalRetrace)) != 0;
    }

    ShellPc pc;
    Shell& shell = *pc.shell;
};

TEST_F(DrawPrimitives, PutStringWritesItsCellsInAttrCurrentAndRunsOnIntoTheNextRow) {
    FillWithMarker();
    shell.video.attrCurrent = 0x1E;
    PutString(shell, ScreenPos{3, 76}, "ABCDEF");
    EXPECT_EQ(pc.Page().Text(3, 74, 79), "xxABCD");
    EXPECT_EQ(pc.Page().Attrs(3, 74, 79), "rryyyy");
    EXPECT_EQ(pc.Page().Text(4, 0, 2), "EFx");
    EXPECT_EQ(shell.draw.cellsWritten, 6u);
    EXPECT_EQ(ChangedCells(), 6);
    EXPECT_EQ(shell.video.videoOffset, 3 * 160 + 76 * 2) << "CellAddress leaves the offset";
}

TEST_F(DrawPrimitives, NothingIsWrittenPastTheLastCellOfThePage) {
    struct Case {
        const char* name;
        void (*draw)(Shell&);
        int cells;
    };
    const Case cases[] = {
        {"string over the last cell",
         [](Shell& s) {
             PutString(s, ScreenPos{24, 77}, "ABCDEFG");
         },
         3},
        {"string past the page",
         [](Shell& s) {
             PutString(s, ScreenPos{30, 0}, "ABC");
         },
         0},
        // Rows run on linearly: row 23 fills 70..79 and 0..10 of row 24, row 24 fills 70..79.
        {"fill over the bottom",
         [](Shell& s) {
             FillRect(s, ScreenPos{23, 70}, ScreenPos{40, 90}, 0x17);
         },
         31},
        {"attribute run over the end",
         [](Shell& s) {
             PaintAttr(s, ScreenPos{24, 70}, 0x70, 500);
         },
         10},
        {"inverted rectangle",
         [](Shell& s) {
             FillRect(s, ScreenPos{5, 10}, ScreenPos{4, 5}, 0x17);
         },
         0},
    };
    Memory& memory = pc.pc.machine.memory;
    memory.Write16(FarPtr{kColourVideoSegment, kTextScreenBytes}, 0xABCD);
    for (const Case& c : cases) {
        FillWithMarker();
        c.draw(shell);
        EXPECT_EQ(ChangedCells(), c.cells) << c.name;
        EXPECT_EQ(shell.draw.cellsWritten, static_cast<uint64_t>(c.cells)) << c.name;
    }
    // The bytes after the page in video memory stay untouched.
    EXPECT_EQ(memory.Read16(FarPtr{kColourVideoSegment, kTextScreenBytes}), 0xABCD);
}

TEST_F(DrawPrimitives, FillRectAndPaintAttrWriteEachCellOfTheirRectangleOnce) {
    FillWithMarker();
    FillRect(shell, ScreenPos{2, 5}, ScreenPos{4, 9}, 0x17);
    EXPECT_EQ(shell.draw.cellsWritten, 15u);
    EXPECT_EQ(ChangedCells(), 15);
    for (int row = 2; row <= 4; ++row) {
        EXPECT_EQ(pc.Page().Text(row, 4, 10), "x     x");
        EXPECT_EQ(pc.Page().Attrs(row, 4, 10), "rbbbbbr");
    }
    shell.draw.cellsWritten = 0;
    PaintAttr(shell, ScreenPos{3, 6}, 0x70, 3);
    EXPECT_EQ(shell.draw.cellsWritten, 3u);
    EXPECT_EQ(pc.Page().Attrs(3, 4, 10), "rbwwwbr");
    EXPECT_EQ(pc.Page().Text(3, 4, 10), "x     x") << "characters kept";
}

TEST_F(DrawPrimitives, OneRowFillWaitsForRetraceAndNeverSwitchesTheDisplayOff) {
    pc.pc.machine.Advance(Nanoseconds{3'000'000});  // mid-frame
    ASSERT_FALSE(AtRetrace());
    FillRect(shell, ScreenPos{24, 2}, ScreenPos{24, 77}, 0x70);
    EXPECT_TRUE(AtRetrace());
    EXPECT_EQ(shell.video.videoOff, kFlagClear);
    EXPECT_NE(pc.pc.Video().ModeControl() & static_cast<uint8_t>(ModeControlBit::VideoEnable), 0);

    // While the display is off there is no wait at all.
    VideoOff(shell);
    pc.pc.machine.Advance(Nanoseconds{3'000'000});
    Nanoseconds before = pc.pc.machine.Now();
    shell.draw.batchDraw = kFlagSet;
    FillRect(shell, ScreenPos{24, 2}, ScreenPos{24, 77}, 0x70);
    EXPECT_LT(pc.pc.machine.Now() - before, Nanoseconds{100'000});
    EXPECT_EQ(shell.video.videoOff, kFlagSet);
}

TEST_F(DrawPrimitives, TallFillSwitchesTheDisplayOffAroundItselfUnlessBatched) {
    FillRect(shell, ScreenPos{2, 2}, ScreenPos{5, 5}, 0x17);
    EXPECT_EQ(shell.video.videoOff, kFlagClear) << "switched back on";

    VideoOff(shell);
    shell.draw.batchDraw = kFlagSet;
    FillRect(shell, ScreenPos{2, 2}, ScreenPos{5, 5}, 0x17);
    EXPECT_EQ(shell.video.videoOff, kFlagSet) << "a batch keeps the display off";
}

TEST_F(DrawPrimitives, ClearLineTailBlanksToColumn76InTheSetsAttribute) {
    FillWithMarker();
    ClearLineTail(shell, ScreenPos{22, 4});
    EXPECT_EQ(pc.Page().Text(22, 3, 77), "x" + std::string(73, ' ') + "x");
    EXPECT_EQ(pc.Page().Attrs(22, 3, 77), "r" + std::string(73, 'b') + "r");
    shell.video.monoMode = kFlagSet;
    ClearLineTail(shell, ScreenPos{22, 4});
    EXPECT_EQ(pc.Page().Attrs(22, 4, 76), std::string(73, 'n'));
}

TEST_F(DrawPrimitives, ScrollRectUpMovesTheLowerRowUpAndBlanksIt) {
    FillWithMarker();
    shell.video.attrCurrent = 0x17;
    PutString(shell, ScreenPos{6, 10}, "upper");
    shell.video.attrCurrent = 0x1E;
    PutString(shell, ScreenPos{7, 10}, "lower");
    shell.video.attrCurrent = 0x70;
    ScrollRectUp(shell, ScreenPos{6, 10}, ScreenPos{7, 14});
    EXPECT_EQ(pc.Page().Text(6, 9, 15), "xlowerx");
    EXPECT_EQ(pc.Page().Attrs(6, 9, 15), "ryyyyyr");
    EXPECT_EQ(pc.Page().Text(7, 9, 15), "x     x");
    EXPECT_EQ(pc.Page().Attrs(7, 9, 15), "rwwwwwr");
    EXPECT_EQ(shell.draw.batchDraw, kFlagClear);
    EXPECT_EQ(shell.video.videoOff, kFlagClear);
}

}  // namespace
}  // namespace kestrelon
