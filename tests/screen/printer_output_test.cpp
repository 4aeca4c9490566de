// The printer output window over the modelled BIOS printer service, with recording printers
// behind the LPT ports.
#include "screen/printer_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/page_grid.h"
#include "platform/bios/bios_data_area.h"
#include "tests/support/utility_pc.h"

namespace kestrelon {
namespace {

using shell_testing::PrinterSet;
using shell_testing::TypeKeys;
using shell_testing::UtilityPc;

using Bytes = std::vector<uint8_t>;

// The constructor parameters choose which printers exist and what status they answer with; the
// derived fixtures differ only in these. The cursor starts on cell (0, 2) so that a test can see
// whether the list kept its place.
class PrinterWindow : public ::testing::Test {
  protected:
    explicit PrinterWindow(PrinterSet printers = {}, PrinterStatus answer = PrinterStatus::Ok)
        : pc(Adapter::Colour, printers, answer) {
        for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) {
            pc.MakeFile(name);
        }
        pc.ShowList();
        SetCursorSlot(shell, PageGrid::CellSlot(0, 2));
        ShowCursorBar(shell);
    }
    // PrinterOutput works through the queued keys and callbacks until it closes, so snapshots must
    // be queued before this call. Each test's keys therefore end in Esc.
    void Run(std::string_view keys) {
        TypeKeys(pc, keys);
        PrinterOutput(shell);
        EXPECT_TRUE(pc.keyboard.Done()) << "the window closed before the last key";
    }
    // Maps the 29 cells from column 40 to 68 to letters. A marked row reads w, 27 times n, w,
    // because the frame cells at both ends keep the window's attribute.
    std::string Marks(int row) { return pc.Page().Attrs(row, 40, 68, {{0x07, 'n'}, {0x40, 'w'}}); }

    UtilityPc pc;
    Shell& shell = *pc.shell;
};

TEST_F(PrinterWindow, DrawsTheCodeTableWithItsDividers) {
    // Filled from screen row 0 upwards, so an index into rows is also the screen row.
    std::vector<std::string> rows;
    pc.Then([&] {
        for (int row = 0; row <= 18; ++row) {
            rows.push_back(pc.Page().Text(row, 40, 68));
        }
    });
    Run("<Esc>");
    EXPECT_EQ(rows[1], "║      PRINTER OUTPUT       ║");
    EXPECT_EQ(rows[2], "╟───────────────────┬───────╢");
    EXPECT_EQ(rows[3], "║ Line Feed         │ 10    ║");
    EXPECT_EQ(rows[14], "║ Double Strike OFF │ 27 72 ║");
    EXPECT_EQ(rows[15], "╟───────────────────┴───────╢");
    EXPECT_EQ(rows[16], "║ Printer Output:           ║");
    EXPECT_EQ(rows[17], "║ Active Printer: LPT1:     ║");
    EXPECT_EQ(shell.list.cursorSlot, PageGrid::CellSlot(0, 2)) << "the same entry after Esc";
    EXPECT_EQ(shell.video.attrWindow, 0x70);
}

TEST_F(PrinterWindow, CodesUpTo255GoOutAsOneByteAndLargerOnesAreRefused) {
    // Space and Tab end a code just as Enter does, so 27 and 69 go out as two bytes. The 0 after
    // 256 matters: if 256 were cut to a byte it would also arrive as 0, and the list would hold
    // two zeros instead of one.
    Run("255<Enter>256<Enter>0<Enter>27<Space>69<Tab><Enter><Esc>");
    EXPECT_EQ(pc.lpt[0].bytes, (Bytes{255, 0, 27, 69}));
    EXPECT_EQ(pc.LongTones(), 1u) << "256";
    EXPECT_EQ(pc.Tones().size(), 1u) << "an empty Enter sounds nothing";
}

TEST_F(PrinterWindow, DownAndEnterMoveTheMarkBetweenTheRows) {
    // Each snapshot joins the code row and the printer row, so one comparison shows both that the
    // new row gained the mark and that the old row lost it.
    std::string codeRow, printerRow, backRow;
    pc.Then([&] { codeRow = Marks(16) + Marks(17); });
    TypeKeys(pc, "<Down>");
    pc.Then([&] { printerRow = Marks(16) + Marks(17); });
    TypeKeys(pc, "<Enter>");
    pc.Then([&] { backRow = Marks(16) + Marks(17); });
    Run("<Esc>");
    const std::string marked = "w" + std::string(27, 'n') + "w";
    const std::string plain(29, 'w');
    EXPECT_EQ(codeRow, marked + plain);
    EXPECT_EQ(printerRow, plain + marked);
    EXPECT_EQ(backRow, marked + plain);
    EXPECT_TRUE(pc.Tones().empty());
}

TEST_F(PrinterWindow, LptTwoIsRefusedUnlessTheTableListsItAt0378h) {
    // Down leads to the printer choice. After the refused x the digits 65 are taken as a code
    // without another Down, so a refused key also leads back to the code field.
    Run("<Down>2<Down>3<Down>x65<Enter><Esc>");
    EXPECT_EQ(pc.LongTones(), 3u) << "2, 3 and a key that is no choice";
    EXPECT_EQ(pc.lpt[0].bytes, (Bytes{65})) << "LPT1 stays active";
}

class TwoPrinters : public PrinterWindow {
  protected:
    TwoPrinters() : PrinterWindow(PrinterSet{true, true, false}) {}
};

TEST_F(TwoPrinters, TheChosenPrinterIsShownAndReceivesTheCodes) {
    std::string active;
    // Choosing 2 returns to the code field, which is why 12 can follow directly and goes to the
    // second printer.
    TypeKeys(pc, "<Down>2");
    pc.Then([&] { active = pc.Page().Text(17, 42, 62); });
    Run("12<Enter><Up><Esc>");  // Up in the field, then Esc in the choice
    EXPECT_EQ(active, "Active Printer: LPT2:");
    EXPECT_EQ(pc.lpt[1].bytes, (Bytes{12}));
    EXPECT_TRUE(pc.lpt[0].bytes.empty());
}

TEST_F(TwoPrinters, AnLpt2EntryOf03BChIsRefused) {
    // The offset of 2 bytes selects the second word of the BIOS port table, the LPT2 entry. It is
    // overwritten before the window opens, so the choice is refused although the entry is not
    // zero.
    WriteBios16(pc.pc.machine.memory, BiosField::PrinterPorts, 0x03BC, 2);
    Run("<Down>2<Esc>");
    EXPECT_EQ(pc.LongTones(), 1u);
}

class NoPrinter : public PrinterWindow {
  protected:
    NoPrinter() : PrinterWindow(PrinterSet{false, false, false}) {}
};

TEST_F(NoPrinter, AnUnconfiguredPrinterIsReportedOnTheCriticalErrorLine) {
    std::string line;
    // Sending 65 brings up the error line, where the snapshot is taken. Then x is answered with a
    // tone and the line keeps waiting, i drops the byte, and Esc closes the window with the help
    // text back on row 24.
    TypeKeys(pc, "65<Enter>");
    pc.Then([&] { line = pc.Page().Text(24, 2, 77); });
    Run("xi<Esc>");
    EXPECT_NE(line.find("Not Ready Error on LPT1: Press R to Retry or I to Ignore"),
              std::string::npos)
        << line;
    EXPECT_EQ(pc.Page().Text(24, 21, 58), "Kestrelon - Press <Alt> <F10> for help");
    EXPECT_EQ(pc.Tones().size(), 3u) << "two tones with the line, one for x";
}

// The printer is present and records what it is sent, but reports that it has no paper.
class PaperOut : public PrinterWindow {
  protected:
    PaperOut() : PrinterWindow(PrinterSet{}, PrinterStatus::OutOfPaper) {}
};

TEST_F(PaperOut, RetrySendsTheByteAgainAndIgnoreDropsIt) {
    std::string line;
    TypeKeys(pc, "7<Enter>");
    pc.Then([&] { line = pc.Page().Text(24, 2, 77); });
    // The first attempt records 7 and fails, r sends it again and fails again, and i gives up.
    // That makes two recorded bytes; a third would mean that ignoring also sends.
    Run("ri<Esc>");
    EXPECT_NE(line.find("Printer Out of Paper LPT1: Press R to Retry or I to Ignore"),
              std::string::npos)
        << line;
    EXPECT_EQ(pc.lpt[0].bytes, (Bytes{7, 7}));
}

}  // namespace
}  // namespace kestrelon
