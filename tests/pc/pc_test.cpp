#include "platform/pc/pc.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/bios/bios_data_area.h"

namespace kestrelon {
namespace {

TEST(Pc, BootsReadyToRunWithABlankColourPage) {
    Pc pc;
    Machine& machine = pc.machine;
    EXPECT_TRUE(machine.InterruptsEnabled());
    EXPECT_EQ(ReadBios8(machine.memory, BiosField::VideoMode), 3);
    EXPECT_EQ(ReadBios16(machine.memory, BiosField::CrtcBase), 0x3D4);
    for (uint16_t cell = 0; cell < 2000; ++cell) {
        ASSERT_EQ(machine.memory.Read16(FarPtr{0xB800, static_cast<uint16_t>(cell * 2)}), 0x0720);
    }
    AdapterState state = pc.Video().State();
    EXPECT_EQ(state.videoSegment, 0xB800);
    EXPECT_TRUE(state.displayEnabled);
    EXPECT_EQ(state.cursor.row, 0);
    EXPECT_EQ(state.cursor.startLine, 6);
    EXPECT_EQ(state.cursor.endLine, 7);
}

TEST(Pc, MonochromeSettingGivesMode7AtB000) {
    PcConfig config;
    config.adapter = Adapter::Monochrome;
    Pc pc(config);
    EXPECT_EQ(ReadBios8(pc.machine.memory, BiosField::VideoMode), 7);
    EXPECT_EQ(ReadBios16(pc.machine.memory, BiosField::Equipment) & 0x30, 0x30);
    EXPECT_EQ(pc.Video().State().videoSegment, 0xB000);
    EXPECT_EQ(pc.machine.memory.Read16(FarPtr{0xB000, 3998}), 0x0720);
}

class Bell : public ToneSink {
  public:
    void ToneStarted(uint32_t) override { ++rings; }
    int rings = 0;
};

class Paper : public PrinterSink {
  public:
    PrinterStatus Write(uint8_t byte) override {
        bytes.push_back(byte);
        return PrinterStatus::Ok;
    }
    std::vector<uint8_t> bytes;
};

TEST(Pc, HostSideDevicesReachTheProgram) {
    Bell bell;
    Paper lpt2;
    PcConfig config;
    config.toneSink = &bell;
    config.printers[1] = &lpt2;
    config.ticksSinceMidnight = 1000;
    Pc pc(config);
    Machine& machine = pc.machine;

    const uint8_t ctrlIns[] = {0x1D, 0x52, 0xD2, 0x9D, 0x01, 0x81};
    pc.Keyboard().PushScanCodes(ctrlIns);
    machine.cpu.ax = 0x0000;
    machine.Interrupt(0x16);
    EXPECT_EQ(machine.cpu.ax, 0x011B) << "Ctrl+Ins gives no word; Esc does";

    machine.cpu.ax = 0x0E07;
    machine.Interrupt(0x10);
    EXPECT_EQ(bell.rings, 1);
    EXPECT_EQ(pc.Sound().Tones().size(), 1u);

    EXPECT_EQ(ReadBios16(machine.memory, BiosField::PrinterPorts, 2), 0x378);
    machine.cpu.ax = 0x000C;
    machine.cpu.dx = 1;
    machine.Interrupt(0x17);
    EXPECT_EQ(machine.cpu.ax.High(), 0x90);
    EXPECT_EQ(lpt2.bytes, std::vector<uint8_t>{0x0C});
    EXPECT_TRUE(pc.Printer(1).HasPrinter());
    EXPECT_FALSE(pc.Printer(0).HasPrinter());

    EXPECT_GE(ReadBios32(machine.memory, BiosField::TickCount), 1000u);
}

}  // namespace
}  // namespace kestrelon
