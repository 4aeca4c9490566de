#include <gtest/gtest.h>

#include <string>

#include "platform/bios/video_parameters.h"
#include "tests/bios/bios_fixture.h"

namespace kestrelon {
namespace {

using testing::BiosPc;

void Video(BiosPc& pc, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    pc.machine.cpu.ax = ax;
    pc.machine.cpu.bx = bx;
    pc.machine.cpu.cx = cx;
    pc.machine.cpu.dx = dx;
    pc.machine.Interrupt(0x10);
}

// The characters of a text row of page 0.
std::string Row(const BiosPc& pc, int row, int columns = 80) {
    std::string text;
    for (int column = 0; column < columns; ++column) {
        text += static_cast<char>(pc.machine.memory.Read8(
            FarPtr{0xB800, static_cast<uint16_t>((row * 80 + column) * 2)}));
    }
    return text;
}

uint8_t AttributeAt(const BiosPc& pc, int row, int column) {
    return pc.machine.memory.Read8(
        FarPtr{0xB800, static_cast<uint16_t>((row * 80 + column) * 2 + 1)});
}

struct AdapterCase {
    Adapter adapter;
    uint16_t segment;
    uint16_t crtcPort;
    uint16_t equipmentVideo;
    uint8_t mode;
    uint16_t cursorType;
    const CrtcTable* crtc;
};

class BootedAdapter : public ::testing::TestWithParam<AdapterCase> {};

TEST_P(BootedAdapter, DataAreaCrtcAndVideoMemoryAreSetUpForTheAdapter) {
    const AdapterCase& c = GetParam();
    BiosPc pc(c.adapter);
    EXPECT_EQ(pc.Word(BiosField::Equipment) & 0x30, c.equipmentVideo);
    EXPECT_EQ(pc.Byte(BiosField::VideoMode), c.mode);
    EXPECT_EQ(pc.Word(BiosField::Columns), 80);
    EXPECT_EQ(pc.Word(BiosField::PageSize), 0x1000);
    EXPECT_EQ(pc.Word(BiosField::CursorType), c.cursorType);
    EXPECT_EQ(pc.Word(BiosField::CrtcBase), c.crtcPort);
    EXPECT_EQ(pc.Byte(BiosField::ModeControl), 0x29);
    EXPECT_EQ(pc.Byte(BiosField::ColourSelect), 0x30);
    EXPECT_EQ(pc.Word(BiosField::MemorySize), 640);
    EXPECT_EQ(pc.Word(BiosField::KeyBufferHead), 0x1E);
    EXPECT_EQ(pc.Word(BiosField::KeyBufferTail), 0x1E);
    for (int reg = 0; reg < 16; ++reg) {
        EXPECT_EQ(pc.video.Crtc().Get(static_cast<CrtcRegister>(reg)), (*c.crtc)[reg])
            << "R" << reg;
    }
    EXPECT_EQ(pc.video.ModeControl(), 0x29);
    for (uint16_t offset : {uint16_t{0}, uint16_t{2}, uint16_t{3998}}) {
        EXPECT_EQ(pc.machine.memory.Read16(FarPtr{c.segment, offset}), 0x0720);
    }
    AdapterState state = pc.video.State();
    EXPECT_EQ(state.videoSegment, c.segment);
    EXPECT_TRUE(state.displayEnabled);
    EXPECT_TRUE(state.blinkEnabled);
    EXPECT_EQ(state.kind, DisplayKind::Text);
    EXPECT_TRUE(state.cursor.visible);

    Video(pc, 0x0F00);
    EXPECT_EQ(pc.machine.cpu.ax, 0x5000 | c.mode);
    EXPECT_EQ(pc.machine.cpu.bx.High(), 0);
}

INSTANTIATE_TEST_SUITE_P(Bios, BootedAdapter,
                         ::testing::Values(AdapterCase{Adapter::Colour, 0xB800, 0x3D4, 0x20, 3,
                                                       0x0607, &kCrtc80x25},
                                           AdapterCase{Adapter::Monochrome, 0xB000, 0x3B4, 0x30, 7,
                                                       0x0B0C, &kCrtcMonochrome}));

TEST(BiosVideo, SetModeProgramsTheModeAndClearsMemory) {
    BiosPc pc;
    pc.machine.memory.Write16(FarPtr{0xB800, 0}, 0x1E41);
    Video(pc, 0x0004);
    EXPECT_EQ(pc.Byte(BiosField::VideoMode), 4);
    EXPECT_EQ(pc.Word(BiosField::Columns), 40);
    EXPECT_EQ(pc.Byte(BiosField::ModeControl), 0x2A);
    EXPECT_EQ(pc.video.Crtc().Get(CrtcRegister::VerticalTotal), 0x7F);
    EXPECT_EQ(pc.machine.memory.Read16(FarPtr{0xB800, 0}), 0x0000)
        << "graphics memory cleared to 0";
    EXPECT_EQ(pc.video.State().kind, DisplayKind::Graphics);

    Video(pc, 0x0006);
    EXPECT_EQ(pc.Byte(BiosField::ColourSelect), 0x3F);
    EXPECT_EQ(pc.video.ColourSelect(), 0x3F);

    pc.machine.memory.Write16(FarPtr{0xB800, 0}, 0x1E41);
    Video(pc, 0x0083);  // bit 7: keep video memory
    EXPECT_EQ(pc.Byte(BiosField::VideoMode), 3);
    EXPECT_EQ(pc.machine.memory.Read16(FarPtr{0xB800, 0}), 0x1E41);

    Video(pc, 0x0007);  // the colour adapter has no mode 7
    EXPECT_EQ(pc.Byte(BiosField::VideoMode), 3);
}

TEST(BiosVideo, MonochromeAdapterAlwaysSetsMode7) {
    BiosPc pc(Adapter::Monochrome);
    Video(pc, 0x0003);
    EXPECT_EQ(pc.Byte(BiosField::VideoMode), 7);
    EXPECT_EQ(pc.Word(BiosField::CrtcBase), 0x3B4);
}

TEST(BiosVideo, CursorTypeAndPositionReachDataAreaAndCrtc) {
    BiosPc pc;
    Video(pc, 0x0100, 0, 0x2B0C);
    EXPECT_EQ(pc.Word(BiosField::CursorType), 0x2B0C);
    EXPECT_EQ(pc.video.Crtc().CursorModeBits(), CursorMode::Hidden);
    EXPECT_EQ(pc.video.Crtc().CursorStartLine(), 0x0B);
    EXPECT_EQ(pc.video.Crtc().CursorEndLine(), 0x0C);
    EXPECT_FALSE(pc.video.State().cursor.visible);

    Video(pc, 0x0200, 0x0000, 0, 0x1605);  // row 22, column 5
    EXPECT_EQ(pc.Word(BiosField::CursorPositions), 0x1605);
    EXPECT_EQ(pc.video.Crtc().CursorAddress(), 22 * 80 + 5);
    Video(pc, 0x0100, 0, 0x0607);
    AdapterState state = pc.video.State();
    EXPECT_TRUE(state.cursor.visible);
    EXPECT_EQ(state.cursor.row, 22);
    EXPECT_EQ(state.cursor.column, 5);

    Video(pc, 0x0300, 0x0000);
    EXPECT_EQ(pc.machine.cpu.dx, 0x1605);
    EXPECT_EQ(pc.machine.cpu.cx, 0x0607);

    Video(pc, 0x0200, 0x0100, 0, 0x0101);  // page 1: data only, the CRTC shows page 0
    EXPECT_EQ(pc.Word(BiosField::CursorPositions, 2), 0x0101);
    EXPECT_EQ(pc.video.Crtc().CursorAddress(), 22 * 80 + 5);
    Video(pc, 0x0501);
    EXPECT_EQ(pc.video.Crtc().StartAddress(), 0x0800);
    EXPECT_EQ(pc.video.Crtc().CursorAddress(), 0x0800 + 81);
    EXPECT_EQ(pc.Word(BiosField::PageOffset), 0x1000);
}

TEST(BiosVideo, WriteAndReadCharacterAndAttribute) {
    BiosPc pc;
    Video(pc, 0x0200, 0, 0, 0x024E);  // row 2, column 78
    Video(pc, 0x0941, 0x001E, 5);     // five "A" in 1Eh, over the row end
    EXPECT_EQ(Row(pc, 2).substr(78), "AA");
    EXPECT_EQ(Row(pc, 3).substr(0, 4), "AAA ");
    EXPECT_EQ(AttributeAt(pc, 3, 2), 0x1E);
    Video(pc, 0x0A42, 0x0000, 1);  // character only
    Video(pc, 0x0800);
    EXPECT_EQ(pc.machine.cpu.ax, 0x1E42);
    EXPECT_EQ(pc.Word(BiosField::CursorPositions), 0x024E) << "writes leave the cursor";

    Video(pc, 0x0200, 0, 0, 0x184F);  // the last cell: a long count stops at the page end
    Video(pc, 0x0958, 0x0007, 0xFFFF);
    EXPECT_EQ(pc.machine.memory.Read16(FarPtr{0xB800, 4000}), 0x0720);
}

TEST(BiosVideo, TeletypeHandlesControlCharactersAndScrollsAtTheBottom) {
    BiosPc pc;
    for (char c : std::string("AB\bC\rD\n")) {
        Video(pc, static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(c)));
    }
    EXPECT_EQ(Row(pc, 0).substr(0, 3), "DC ");
    EXPECT_EQ(pc.Word(BiosField::CursorPositions), 0x0101);

    Video(pc, 0x0E07);  // BEL sounds, writes nothing
    EXPECT_EQ(pc.speaker.Tones().size(), 1u);
    EXPECT_EQ(Row(pc, 1).substr(0, 2), "  ");

    pc.machine.memory.Write8(FarPtr{0xB800, 24 * 160 + 1}, 0x1F);
    Video(pc, 0x0200, 0, 0, 0x1700);  // row 23
    for (char c : std::string("top\r\nbottom\r\n")) {
        Video(pc, static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(c)));
    }
    EXPECT_EQ(Row(pc, 22).substr(0, 3), "top");
    EXPECT_EQ(Row(pc, 23).substr(0, 6), "bottom");
    EXPECT_EQ(Row(pc, 24).substr(0, 6), "      ");
    EXPECT_EQ(Row(pc, 0).substr(0, 2), "  ") << "row 0 scrolled away";
    EXPECT_EQ(pc.Word(BiosField::CursorPositions), 0x1800);

    Video(pc, 0x0200, 0, 0, 0x184F);  // a character in the last cell wraps and scrolls
    Video(pc, 0x0E5A);
    EXPECT_EQ(Row(pc, 23).substr(79), "Z");
    EXPECT_EQ(pc.Word(BiosField::CursorPositions), 0x1800);
}

TEST(BiosVideo, ScrollWindowMovesOnlyTheWindowAndFillsWithTheAttribute) {
    BiosPc pc;
    for (int row = 0; row < 4; ++row) {
        Video(pc, 0x0200, 0, 0, static_cast<uint16_t>(row << 8));
        Video(pc, static_cast<uint16_t>(0x0930 + row), 0x0007, 4);  // "0000", "1111", ...
    }
    Video(pc, 0x0601, 0x7000, 0x0001, 0x0302);  // up 1: rows 0-3, columns 1-2
    EXPECT_EQ(Row(pc, 0, 4), "0110");
    EXPECT_EQ(Row(pc, 2, 4), "2332");
    EXPECT_EQ(Row(pc, 3, 4), "3  3");
    EXPECT_EQ(AttributeAt(pc, 3, 1), 0x70);
    EXPECT_EQ(AttributeAt(pc, 3, 0), 0x07);

    Video(pc, 0x0701, 0x1700, 0x0000, 0x0303);  // down 1
    EXPECT_EQ(Row(pc, 0, 4), "    ");
    EXPECT_EQ(Row(pc, 1, 4), "0110");

    Video(pc, 0x0600, 0x4F00, 0x0000, 0xFFFF);  // 0 lines: clear; the corner is clipped
    EXPECT_EQ(Row(pc, 1, 4), "    ");
    EXPECT_EQ(AttributeAt(pc, 24, 79), 0x4F);
    EXPECT_EQ(pc.machine.memory.Read16(FarPtr{0xB800, 4000}), 0x0720) << "nothing past the page";
}

}  // namespace
}  // namespace kestrelon
