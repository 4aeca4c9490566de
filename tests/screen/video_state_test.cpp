/*
 * Checks how the shell takes over the display and hands it back: switching video off and on,
 * choosing the popup's video settings, exchanging screens, setting CRT modes and moving the
 * cursor. The calls run on a simulated PC, and the results are read from the shell's state, the
 * BIOS data area and the adapter's registers, which have to agree. For a screen exchange the order
 * is SelectPopupVideo, SaveUserScreen, drawing, then RestoreUserScreen.
 */
#include "screen/video_state.h"

#include <gtest/gtest.h>

#include "platform/devices/video_adapter.h"
#include "screen/crt_params.h"
#include "screen/screen_exchange.h"
#include "tests/support/shell_test_pc.h"

namespace kestrelon {
namespace {

using shell_testing::ShellPc;

constexpr uint8_t kVideoEnable = static_cast<uint8_t>(ModeControlBit::VideoEnable);

// Counts every access to the ports it stands on.
struct PortSpy : PortDevice {
    int accesses = 0;
    uint8_t In(uint16_t) override {
        ++accesses;
        return 0;
    }
    void Out(uint16_t, uint8_t) override { ++accesses; }
};

TEST(VideoState, DisplayOffDoesNotNestAndTheFirstOnSwitchesItBack) {
    ShellPc pc;
    Shell& shell = *pc.shell;
    VideoOff(shell);
    EXPECT_EQ(pc.pc.Video().ModeControl(), 0x25);
    // A second off is followed by a single on, which must be enough. The state is a flag, not a
    // count, so callers cannot rely on paired calls.
    VideoOff(shell);
    EXPECT_EQ(shell.video.videoOff, kFlagSet);
    VideoOn(shell);
    EXPECT_EQ(shell.video.videoOff, kFlagClear);
    // Compared with the BIOS's stored copy, not a constant, because the right value depends on the
    // mode in force.
    EXPECT_EQ(pc.pc.Video().ModeControl(), ReadBios8(pc.pc.machine.memory, BiosField::ModeControl))
        << "the BIOS's own mode-control byte";
    EXPECT_NE(pc.pc.Video().ModeControl() & kVideoEnable, 0);
}

TEST(VideoState, OnTheMonochromePageNoDisplayCallTouchesAPort) {
    ShellPc pc(Adapter::Monochrome);
    Shell& shell = *pc.shell;
    ASSERT_EQ(shell.video.videoSegment, kMonochromeVideoSegment);
    PortSpy spy;
    // Covers the mode-control and status ports of both the monochrome and the colour adapter, so
    // an access meant for the wrong card is counted too.
    for (uint16_t port : {uint16_t{0x3B8}, uint16_t{0x3BA}, uint16_t{0x3D8}, uint16_t{0x3DA}}) {
        pc.pc.machine.ConnectPort(port, &spy);
    }
    VideoOff(shell);
    WaitRetrace(shell);
    VideoOn(shell);
    EXPECT_EQ(spy.accesses, 0);
    EXPECT_EQ(shell.video.videoOff, kFlagClear);
}

TEST(VideoState, PopupVideoFollowsTheSwitchAndTheBiosMode) {
    struct Case {
        Adapter adapter;
        uint8_t compositeBW;
        uint8_t biosMode;
        uint8_t monoMode;
        uint16_t segment;
        uint16_t cursor;
    };
    const Case cases[] = {
        {Adapter::Colour, kFlagSet, 3, kFlagSet, kColourVideoSegment, 0x0607},  // B switch
        {Adapter::Colour, kFlagClear, 2, kFlagClear, kColourVideoSegment, 0x0607},
        {Adapter::Colour, kFlagClear, 3, kFlagClear, kColourVideoSegment, 0x0607},
        {Adapter::Colour, kFlagClear, 4, kFlagClear, kColourVideoSegment, 0x0607},
        {Adapter::Monochrome, kFlagClear, 7, kFlagSet, kMonochromeVideoSegment, 0x0B0C},
    };
    for (const Case& c : cases) {
        ShellPc pc(c.adapter);
        Shell& shell = *pc.shell;
        // Clears what the shell's start-up put there, so the values checked below come from
        // SelectPopupVideo. The segment is then supplied again to match the adapter.
        shell.video = VideoState{};
        shell.video.videoSegment =
            c.adapter == Adapter::Colour ? kColourVideoSegment : kMonochromeVideoSegment;
        shell.video.compositeBW = c.compositeBW;
        // Changes just the BIOS mode byte; the adapter itself is not reprogrammed.
        pc.pc.machine.memory.Write8(BiosAddress(BiosField::VideoMode), c.biosMode);
        SelectPopupVideo(shell);
        EXPECT_EQ(shell.video.monoMode, c.monoMode) << int(c.biosMode);
        EXPECT_EQ(shell.video.videoSegment, c.segment) << int(c.biosMode);
        EXPECT_EQ(shell.video.cursorShape, c.cursor) << int(c.biosMode);
    }
}

// A program in 320x200 graphics: the shell shows in 80x25 text, and on leaving mode 4 and
// every byte of the picture come back.
TEST(ScreenExchange, GraphicsPictureSurvivesThePopupWhole) {
    ShellPc pc;
    Shell& shell = *pc.shell;
    Memory& memory = pc.pc.machine.memory;
    pc.pc.machine.cpu.ax = 0x0004;  // the program sets mode 4 through the BIOS
    pc.pc.machine.Interrupt(0x10);
    ASSERT_EQ(ReadBios8(memory, BiosField::VideoMode), 4);
    // 0x4000 bytes is the full 16 KB of colour display memory, so damage outside the visible
    // picture is found as well.
    std::vector<uint8_t> picture(0x4000);
    for (size_t i = 0; i < picture.size(); ++i) {
        // Multiplying by 7 alone would repeat every 256 bytes. Adding the block number makes byte
        // 0 hold 0 and byte 256 hold 1, so data put back in the wrong block shows up.
        picture[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    }
    memory.WriteBlock(FarPtr{kColourVideoSegment, 0}, picture);

    SelectPopupVideo(shell);
    SaveUserScreen(shell);
    EXPECT_EQ(ReadBios8(memory, BiosField::VideoMode), 3);
    EXPECT_EQ(shell.exchange.modeForced, kFlagSet);
    EXPECT_EQ(pc.pc.Video().State().kind, DisplayKind::Text);
    EXPECT_EQ(pc.pc.Video().Crtc().Get(CrtcRegister::HorizontalDisplayed), 80);
    EXPECT_EQ(pc.Page().Text(12), std::string(80, ' ')) << "the shell's page is cleared";
    shell.video.attrCurrent = 0x1E;
    // Overwrites the start of display memory that the picture used, so the final comparison can
    // succeed only if the saved bytes are written back.
    PutString(shell, ScreenPos{0, 0}, "the shell draws here");

    RestoreUserScreen(shell);
    EXPECT_EQ(ReadBios8(memory, BiosField::VideoMode), 4);
    EXPECT_EQ(shell.exchange.modeForced, kFlagClear);
    EXPECT_EQ(pc.pc.Video().State().kind, DisplayKind::Graphics);
    EXPECT_EQ(pc.pc.Video().Crtc().Get(CrtcRegister::HorizontalDisplayed), 40);
    EXPECT_EQ(ReadBios16(memory, BiosField::Columns), 40);
    std::vector<uint8_t> after(picture.size());
    memory.ReadBlock(FarPtr{kColourVideoSegment, 0}, after);
    EXPECT_EQ(after, picture);
}

TEST(ScreenExchange, TextScreenIsSavedAndPutBackWithoutAModeChange) {
    ShellPc pc;
    Shell& shell = *pc.shell;
    shell.video.attrCurrent = 0x4F;
    PutString(shell, ScreenPos{10, 30}, "user's screen");
    SelectPopupVideo(shell);
    SaveUserScreen(shell);
    EXPECT_EQ(shell.exchange.modeForced, kFlagClear);
    // Wipes the user's text from the page, so finding it afterwards proves it came from the saved
    // copy.
    ClearScreen(shell);
    RestoreUserScreen(shell);
    EXPECT_EQ(pc.Page().Text(10, 30, 42), "user's screen");
    EXPECT_EQ(ReadBios8(pc.pc.machine.memory, BiosField::VideoMode), 3);
}

TEST(CrtMode, MonochromeAdapterAlwaysGetsMode7AndUnknownModesOnlyTheirNumber) {
    ShellPc pc(Adapter::Monochrome);
    // Mode 3 is requested, but the BIOS byte, the CRTC base port and the horizontal total must all
    // be those of mode 7.
    ProgramCrtMode(*pc.shell, 3);
    Memory& memory = pc.pc.machine.memory;
    EXPECT_EQ(ReadBios8(memory, BiosField::VideoMode), 7);
    EXPECT_EQ(ReadBios16(memory, BiosField::CrtcBase), 0x3B4);
    EXPECT_EQ(pc.pc.Video().Crtc().Get(CrtcRegister::HorizontalTotal), 0x61);

    ShellPc colour;
    // The mode number is recorded, while the CRTC keeps the 80 columns it had before the call.
    ProgramCrtMode(*colour.shell, 0x13);
    EXPECT_EQ(ReadBios8(colour.pc.machine.memory, BiosField::VideoMode), 0x13);
    EXPECT_EQ(colour.pc.Video().Crtc().Get(CrtcRegister::HorizontalDisplayed), 80)
        << "no table is indexed for it";
}

TEST(Cursor, ShownWithTheShellsShapeAndHiddenWithTheCursorOffBits) {
    ShellPc pc;
    Shell& shell = *pc.shell;
    SetCursorVisible(shell, CursorVisibility::Shown);
    EXPECT_EQ(ReadBios16(pc.pc.machine.memory, BiosField::CursorType), 0x0607);
    SetCursorVisible(shell, CursorVisibility::Hidden);
    EXPECT_EQ(ReadBios16(pc.pc.machine.memory, BiosField::CursorType), 0x2B0C);
    EXPECT_FALSE(pc.pc.Video().State().cursor.visible);
    SetCursorPos(shell, ScreenPos{22, 9});
    EXPECT_EQ(ReadCursorPos(shell), (ScreenPos{22, 9}));
    // A row takes 160 bytes, two for each of 80 cells, so row 22, column 9 lies at 3520 + 18 =
    // 3538.
    EXPECT_EQ(shell.video.videoOffset, 22 * 160 + 9 * 2);
}

}  // namespace
}  // namespace kestrelon
