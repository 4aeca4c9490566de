#include <gtest/gtest.h>

#include <vector>

#include "platform/bios/bios_entry_points.h"
#include "tests/bios/bios_fixture.h"
#include "tests/support/recording_printer.h"

namespace kestrelon {
namespace {

using testing::BiosPc;

TEST(BiosTimer, TicksCountAtTheBiosRateAndCallTheUserTick) {
    BiosPc pc;
    int userTicks = 0;
    pc.machine.PlaceHandler(FarPtr{0x5000, 0}, [&](Machine&) { ++userTicks; });
    pc.machine.SetVector(0x1C, FarPtr{0x5000, 0});
    pc.machine.AdvanceTo(std::chrono::seconds{10});
    pc.machine.DeliverPendingInterrupts();
    EXPECT_EQ(ReadBios32(pc.machine.memory, BiosField::TickCount), 182u);  // 18.2 a second
    EXPECT_EQ(userTicks, 182);
}

TEST(BiosTimer, CountRollsOverAtMidnight) {
    BiosPc pc;
    WriteBios32(pc.machine.memory, BiosField::TickCount, kTicksPerDay - 2);
    pc.machine.AdvanceTo(TickTime(1));
    pc.machine.DeliverPendingInterrupts();
    EXPECT_EQ(pc.Byte(BiosField::MidnightFlag), 0);
    pc.machine.AdvanceTo(TickTime(3));
    pc.machine.DeliverPendingInterrupts();
    EXPECT_EQ(ReadBios32(pc.machine.memory, BiosField::TickCount), 1u);
    EXPECT_EQ(pc.Byte(BiosField::MidnightFlag), 1);
}

TEST(BiosVectors, EveryVectorNamesCodeAndTheServicesAnswer) {
    BiosPc pc;
    for (int vector = 0; vector < 0x100; ++vector) {
        EXPECT_TRUE(pc.machine.HasCode(pc.machine.GetVector(static_cast<uint8_t>(vector))))
            << std::hex << vector;
    }
    EXPECT_EQ(pc.machine.GetVector(0x09), BiosCode(BiosEntry::Keyboard));
    pc.machine.Interrupt(0x12);
    EXPECT_EQ(pc.machine.cpu.ax, 640);
    pc.machine.Interrupt(0x11);
    EXPECT_EQ(pc.machine.cpu.ax & 0x30, 0x20);

    pc.machine.RequestIrq(7);  // a stray printer interrupt is ended, not left in service
    pc.machine.DeliverPendingInterrupts();
    pc.machine.AdvanceTo(TickTime(1));
    pc.machine.DeliverPendingInterrupts();
    EXPECT_EQ(ReadBios32(pc.machine.memory, BiosField::TickCount), 1u);
}

using RecordingPrinter = testing_support::RecordingPrinter;

uint8_t Printer(BiosPc& pc, uint8_t function, uint16_t printer, uint8_t character = 0) {
    pc.machine.cpu.ax = static_cast<uint16_t>((function << 8) | character);
    pc.machine.cpu.dx = printer;
    pc.machine.Interrupt(0x17);
    return pc.machine.cpu.ax.High();
}

TEST(BiosPrinter, ServiceReportsWhatThePrinterAnswers) {
    RecordingPrinter ok(PrinterStatus::Ok);
    RecordingPrinter paper(PrinterStatus::OutOfPaper);
    RecordingPrinter broken(PrinterStatus::Error);
    BiosPc pc(Adapter::Colour, {&ok, &paper, &broken});
    EXPECT_EQ(Printer(pc, 0x02, 0), 0x90) << "not busy, selected";
    EXPECT_EQ(Printer(pc, 0x00, 0, 0x1B), 0x90);
    EXPECT_EQ(Printer(pc, 0x00, 0, 0x45), 0x90);
    EXPECT_EQ(ok.bytes, (std::vector<uint8_t>{0x1B, 0x45}));
    EXPECT_EQ(Printer(pc, 0x01, 0), 0x90);
    EXPECT_EQ(ok.bytes.size(), 2u) << "initialising sends nothing";

    EXPECT_EQ(Printer(pc, 0x00, 1, 0x0C), 0x39) << "paper out, I/O error, timed out";
    EXPECT_EQ(paper.bytes, std::vector<uint8_t>{0x0C});
    EXPECT_EQ(Printer(pc, 0x00, 2, 0x0C), 0x98) << "I/O error";
}

TEST(BiosPrinter, UnconfiguredPrinterIsNotReady) {
    BiosPc pc;
    EXPECT_EQ(pc.Word(BiosField::PrinterPorts), 0x3BC) << "the first port exists but is empty";
    EXPECT_EQ(Printer(pc, 0x02, 0), 0x08);
    EXPECT_EQ(Printer(pc, 0x00, 0, 'A'), 0x09);
    EXPECT_EQ(Printer(pc, 0x00, 1, 'A'), 0x09) << "not in the table";
    EXPECT_EQ(Printer(pc, 0x02, 7), 0x08) << "no such printer";
}

struct TableCase {
    std::array<PrinterPresence, 3> printers;
    std::array<uint16_t, 3> table;
};

TEST(BiosPrinter, TableListsConfiguredPrintersAtTheirPorts) {
    using enum PrinterPresence;
    const TableCase cases[] = {
        {{Absent, Absent, Absent}, {0x3BC, 0, 0}},
        {{Present, Absent, Absent}, {0x3BC, 0, 0}},
        {{Present, Present, Present}, {0x3BC, 0x378, 0x278}},
        {{Absent, Present, Absent}, {0, 0x378, 0}},
        {{Present, Absent, Present}, {0x3BC, 0, 0x278}},
    };
    for (const TableCase& c : cases) {
        EXPECT_EQ(PrinterTable(c.printers), c.table);
    }
    RecordingPrinter ok(PrinterStatus::Ok);
    BiosPc pc(Adapter::Colour, {nullptr, &ok, nullptr});
    EXPECT_EQ(pc.Word(BiosField::PrinterPorts, 2), 0x378);
    EXPECT_EQ(pc.Word(BiosField::Equipment) >> 14, 1);
}

}  // namespace
}  // namespace kestrelon
