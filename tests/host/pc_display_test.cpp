// The renderer's view of the modelled adapter: the page at the 6845's start address, the
// cursor where the 6845 puts it (hidden by its cursor-off bits), and the mode-control bits.
#include "host/pc_display.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

class PcDisplay : public ::testing::Test {
  protected:
    void Boot(Adapter adapter) {
        PcConfig config;
        config.adapter = adapter;
        config.drives = DriveConfig{{{'C', "/"}}, "/", {}};
        pc_ = std::make_unique<Pc>(config);
    }
    void SetCrtc(CrtcRegister reg, uint8_t value) {
        const uint16_t port = pc_->Video().CrtcPort();
        pc_->machine.Out(port, static_cast<uint8_t>(reg));
        pc_->machine.Out(static_cast<uint16_t>(port + 1), value);
    }
    void SetModeControl(uint8_t value) {
        pc_->machine.Out(static_cast<uint16_t>(pc_->Video().CrtcPort() + 4), value);
    }

    std::unique_ptr<Pc> pc_;
};

TEST_F(PcDisplay, ThePageStartsAtTheCrtcStartAddressOfTheAdaptersMemory) {
    for (Adapter adapter : {Adapter::Colour, Adapter::Monochrome}) {
        Boot(adapter);
        const uint16_t segment = pc_->Video().VideoSegment();
        pc_->machine.memory.Write16(FarPtr{segment, 0}, 0x1741);       // 'A' on row 0
        pc_->machine.memory.Write16(FarPtr{segment, 2 * 80}, 0x7042);  // 'B' on row 1
        SetCrtc(CrtcRegister::StartAddressHigh, 0);
        SetCrtc(CrtcRegister::StartAddressLow, 80);
        const DisplaySnapshot display = SnapshotOf(*pc_);
        EXPECT_EQ(display.page[0], 'B');
        EXPECT_EQ(display.page[1], 0x70);
        EXPECT_EQ(display.adapter,
                  adapter == Adapter::Monochrome ? AdapterKind::Monochrome : AdapterKind::Colour);
    }
}

TEST_F(PcDisplay, APageThatPassesTheEndOfTheAdaptersMemoryGoesOnAtItsStart) {
    for (Adapter adapter : {Adapter::Colour, Adapter::Monochrome}) {
        Boot(adapter);
        const uint16_t segment = pc_->Video().VideoSegment();
        const uint16_t memoryBytes = adapter == Adapter::Monochrome ? 0x1000 : 0x4000;
        pc_->machine.memory.Write16(FarPtr{segment, static_cast<uint16_t>(memoryBytes - 2)},
                                    0x1E5A);                                     // 'Z'
        pc_->machine.memory.Write16(FarPtr{segment, 0}, 0x1741);                 // 'A'
        const auto startWords = static_cast<uint16_t>((memoryBytes - 100) / 2);  // 50 cells left
        SetCrtc(CrtcRegister::StartAddressHigh, static_cast<uint8_t>(startWords >> 8));
        SetCrtc(CrtcRegister::StartAddressLow, static_cast<uint8_t>(startWords));
        const DisplaySnapshot display = SnapshotOf(*pc_);
        EXPECT_EQ(display.page[98], 'Z') << "the memory's last cell";
        EXPECT_EQ(display.page[100], 'A') << "its first, next";
        EXPECT_EQ(display.page[101], 0x17);
    }
}

TEST_F(PcDisplay, TheCursorIsWhereTheCrtcPutsItAndHiddenByItsCursorOffBits) {
    Boot(Adapter::Colour);
    SetCrtc(CrtcRegister::CursorAddressHigh, 0);
    SetCrtc(CrtcRegister::CursorAddressLow, 2 * 80 + 5);
    struct Case {
        uint8_t start;
        uint8_t end;
        bool visible;
    };
    const Case cases[] = {
        {0x06, 0x07, true},   // the colour adapter's underline
        {0x00, 0x07, true},   // a block
        {0x2B, 0x0C, false},  // the shell's hidden shape: bit 5 of the start line
        {0x26, 0x07, false},
    };
    for (const Case& c : cases) {
        SetCrtc(CrtcRegister::CursorStart, c.start);
        SetCrtc(CrtcRegister::CursorEnd, c.end);
        const DisplaySnapshot display = SnapshotOf(*pc_);
        EXPECT_EQ(display.cursorVisible, c.visible) << std::hex << int(c.start);
        EXPECT_EQ(display.cursorRow, 2);
        EXPECT_EQ(display.cursorColumn, 5);
    }
}

TEST_F(PcDisplay, ModeControlGivesDisplayBlinkAndTextMode) {
    Boot(Adapter::Colour);
    using enum ModeControlBit;
    const auto bits = [](std::initializer_list<ModeControlBit> list) {
        uint8_t value = 0;
        for (ModeControlBit bit : list) {
            value = static_cast<uint8_t>(value | static_cast<uint8_t>(bit));
        }
        return value;
    };
    struct Case {
        uint8_t modeControl;
        bool enabled;
        BlinkBit blink;
        PageMode mode;
    };
    const Case cases[] = {
        {bits({HighResolutionText, VideoEnable, Blink}), true, BlinkBit::Blinks, PageMode::Text},
        {bits({HighResolutionText, Blink}), false, BlinkBit::Blinks, PageMode::Text},
        {bits({HighResolutionText, VideoEnable}), true, BlinkBit::BrightensBackground,
         PageMode::Text},
        // 40 columns and graphics are not drawn.
        {bits({VideoEnable, Blink}), true, BlinkBit::Blinks, PageMode::Graphics},
        {bits({Graphics, VideoEnable}), true, BlinkBit::BrightensBackground, PageMode::Graphics},
    };
    for (const Case& c : cases) {
        SetModeControl(c.modeControl);
        const DisplaySnapshot display = SnapshotOf(*pc_);
        EXPECT_EQ(display.displayEnabled, c.enabled) << std::hex << int(c.modeControl);
        EXPECT_EQ(display.blink, c.blink) << std::hex << int(c.modeControl);
        EXPECT_EQ(display.mode, c.mode) << std::hex << int(c.modeControl);
    }
}

}  // namespace
}  // namespace kestrelon
