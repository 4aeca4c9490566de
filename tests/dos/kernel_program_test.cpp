// Programs: the PSP the loader builds, starting a child with 4Bh, every way a program ends,
// staying resident, and the memory functions.
#include "tests/dos/kernel_test_machine.h"

namespace kestrelon::testing {
namespace {

// The tests that need a program register a C++ lambda under a file name and start it with
// RunProgram. The lambda plays the program: it sets registers, raises interrupts on the Machine it
// is given, and copies what it sees into locals of the test. The checks on those copies follow
// once RunProgram has returned and the kernel is back at the root PSP. childPsp carries the
// program's segment out of the lambda, so that the arena can still be asked about a block whose
// owner has ended. The remaining tests call the kernel directly, without a program.
class KernelProgram : public KernelTest {
  protected:
    uint16_t childPsp = 0;
};

TEST_F(KernelProgram, LoaderBuildsThePsp) {
    struct Observed {
        uint16_t ds, es, cs, psp, parent;
        FarPtr dta;
        std::vector<uint8_t> start, entry;
        std::string tail;
        uint8_t tailLength;
    } seen{};
    dos->RegisterProgram(
        "LOOK.COM", ModelledProgram{[&](Machine& m) {
            // The entry registers are copied before any interrupt is raised, because 2Fh below
            // returns its answer in ES:BX and so replaces the ES the loader set.
            seen.ds = m.cpu.ds;
            seen.es = m.cpu.es;
            seen.cs = m.cpu.code.segment;
            // DS is taken for the PSP segment here. The 62h answer, compared with DS after the
            // run, confirms it.
            uint16_t psp = m.cpu.ds;
            for (uint16_t i = 0; i < 2; ++i) {
                seen.start.push_back(m.memory.Read8(FarPtr{psp, i}));
            }
            for (uint16_t i = 0; i < 3; ++i) {
                seen.entry.push_back(m.memory.Read8(FarPtr{psp, static_cast<uint16_t>(0x50 + i)}));
            }
            seen.tailLength = m.memory.Read8(FarPtr{psp, 0x80});
            // The bound is inclusive to pick up the carriage return, which the length byte does
            // not count: for " /X T" the length is 5 and the loop reads six bytes, 81h to 86h.
            for (uint16_t i = 0; i <= seen.tailLength; ++i) {
                seen.tail +=
                    static_cast<char>(m.memory.Read8(FarPtr{psp, static_cast<uint16_t>(0x81 + i)}));
            }
            seen.parent = m.memory.Read16(FarPtr{psp, 0x16});
            // 2Fh returns the current DTA in ES:BX. The program never sets one, so this shows the
            // default the loader gave it.
            m.cpu.ax = 0x2F00;
            m.Interrupt(0x21);
            seen.dta = FarPtr{m.cpu.es, m.cpu.bx};
            m.cpu.ax = 0x6200;
            m.Interrupt(0x21);
            seen.psp = m.cpu.bx;
        }});
    // The program runs with a DTA in its own PSP, so the caller's must be put back when it ends.
    // The last check compares against this copy.
    FarPtr dtaBefore = dos->Dta();
    // Registered as LOOK.COM but started as "look": the lookup has to ignore case and supply the
    // extension.
    ASSERT_TRUE(dos->RunProgram("look", " /X T").ok());
    EXPECT_EQ(seen.ds, seen.psp);
    EXPECT_EQ(seen.es, seen.psp);
    // The PSP fills 100h bytes, which is 10h paragraphs, so the code segment begins directly
    // behind it.
    EXPECT_EQ(seen.cs, seen.psp + 0x10);
    EXPECT_EQ(seen.start, (std::vector<uint8_t>{0xCD, 0x20}));
    // These bytes are INT 21h followed by a far return, which lets a program reach DOS with a far
    // call to PSP:50h.
    EXPECT_EQ(seen.entry, (std::vector<uint8_t>{0xCD, 0x21, 0xCB}));
    EXPECT_EQ(seen.tailLength, 5);
    EXPECT_EQ(seen.tail, " /X T\r");
    EXPECT_EQ(seen.dta, (FarPtr{seen.psp, 0x80}));
    EXPECT_EQ(seen.parent, dos->RootPsp());
    EXPECT_EQ(dos->Dta(), dtaBefore);
}

TEST_F(KernelProgram, CommandTailJoinsArgumentsAndFitsThePsp) {
    std::vector<std::string> arguments{"X", "data", "file"};
    EXPECT_EQ(CommandTailOf(arguments), "X data file");
    std::vector<std::string> longOnes(100, "ab");
    // Joined with single spaces the arguments would take 100 * 2 + 99 = 299 characters. The PSP
    // has 128 bytes from 80h on, and the length byte and the closing carriage return take two of
    // them, leaving 126.
    EXPECT_EQ(CommandTailOf(longOnes).size(), 126u);
}

TEST_F(KernelProgram, ExecStartsAChildAndTheParentGetsItsStateBack) {
    std::string childTail;
    dos->RegisterProgram("CHILD.COM", ModelledProgram{[&](Machine& m) {
                             childPsp = m.cpu.ds;
                             uint8_t length = m.memory.Read8(FarPtr{childPsp, 0x80});
                             // Stops at the counted length, so the carriage return stays out of
                             // childTail and the expected text is " a b" alone.
                             for (uint16_t i = 0; i < length; ++i) {
                                 childTail += static_cast<char>(m.memory.Read8(
                                     FarPtr{childPsp, static_cast<uint16_t>(0x81 + i)}));
                             }
                             m.cpu.ax = 0x4C07;
                             m.Interrupt(0x21);
                         }});
    struct Back {
        bool carry;
        uint16_t si, psp, returnCode;
        FarPtr dta;
        uint16_t withoutMemory;
    } back{};
    uint16_t parentPsp = 0;
    dos->RegisterProgram("PARENT.COM", ModelledProgram{[&](Machine& m) {
                             parentPsp = m.cpu.ds;
                             FarPtr block{kScratch, 0x0100};
                             FarPtr tail{kScratch, 0x0200};
                             m.memory.WriteString(FarPtr{kScratch, 0}, "C:\\BIN\\CHILD.COM");
                             // The length counts the four characters of " a b" and leaves out the
                             // carriage return written after them.
                             m.memory.Write8(tail, 4);
                             m.memory.WriteString(tail + 1, " a b\r");
                             // An environment segment of 0 asks 4B00h to give the child a copy of
                             // the parent's environment.
                             m.memory.Write16(block, 0);
                             m.memory.WriteFarPtr(block + 2, tail);
                             m.memory.WriteFarPtr(block + 6, FarPtr{});
                             m.memory.WriteFarPtr(block + 10, FarPtr{});
                             m.cpu.ds = kScratch;
                             m.cpu.dx = 0;
                             m.cpu.es = kScratch;
                             m.cpu.bx = 0x0100;
                             // SI is no input to 4B00h. It holds a marker that must survive the
                             // child's whole run.
                             m.cpu.si = 0xBEEF;
                             m.cpu.ax = 0x4B00;
                             m.Interrupt(0x21);
                             // This first call is meant to fail. Success is recorded as 0, which
                             // cannot be mistaken for the expected error 08h.
                             back.withoutMemory = m.cpu.Carry() ? m.cpu.ax : 0;
                             // A program owns all free memory until it gives some back.
                             m.cpu.es = parentPsp;
                             m.cpu.bx = 0x0100;
                             m.cpu.ax = 0x4A00;
                             m.Interrupt(0x21);
                             // The resize used ES and BX for its own arguments, so they must point
                             // at the parameter block again. DS:DX still names the child, and
                             // kScratch lies outside the arena, so shrinking the program leaves
                             // the strings intact.
                             m.cpu.es = kScratch;
                             m.cpu.bx = 0x0100;
                             m.cpu.ax = 0x4B00;
                             m.Interrupt(0x21);
                             // Carry and SI are saved first, since the queries that follow go
                             // through INT 21h too and may change the flags.
                             back.carry = m.cpu.Carry();
                             back.si = m.cpu.si;
                             m.cpu.ax = 0x6200;
                             m.Interrupt(0x21);
                             back.psp = m.cpu.bx;
                             m.cpu.ax = 0x2F00;
                             m.Interrupt(0x21);
                             back.dta = FarPtr{m.cpu.es, m.cpu.bx};
                             // 4Dh returns the child's code in AL and the kind of ending in AH. A
                             // normal end with code 7 therefore reads 0007h.
                             m.cpu.ax = 0x4D00;
                             m.Interrupt(0x21);
                             back.returnCode = m.cpu.ax;
                         }});
    ASSERT_TRUE(dos->RunProgram("PARENT.COM", "").ok());
    EXPECT_EQ(childTail, " a b");
    EXPECT_NE(childPsp, parentPsp);
    EXPECT_EQ(back.withoutMemory, 0x08) << "no memory left for a child";
    EXPECT_FALSE(back.carry);
    EXPECT_EQ(back.si, 0xBEEF) << "the parent's registers come back";
    EXPECT_EQ(back.psp, parentPsp);
    EXPECT_EQ(back.dta, (FarPtr{parentPsp, 0x80}));
    EXPECT_EQ(back.returnCode, 0x0007);

    // The same function is now called with no program running. The name is neither registered nor
    // present in the empty drive directory, so the answer is 02h, file not found.
    machine.cpu.ds = kScratch;
    Put(FarPtr{kScratch, 0}, "MISSING.COM");
    machine.cpu.dx = 0;
    Registers& missing = Call(0x4B00);
    EXPECT_TRUE(missing.Carry());
    EXPECT_EQ(missing.ax, 0x02);
}

// One way to end a program: what the program does, the exit RunProgram must report, and the
// paragraphs that must stay allocated. The name becomes part of the test's name, where GoogleTest
// accepts only letters, digits and, with care, underscores.
struct EndCase {
    const char* name;
    std::function<void(Machine&)> end;
    ProgramExit exit;
    uint16_t residentParagraphs;  // 0: the block is freed
};

class KernelProgramEnds : public KernelProgram, public ::testing::WithParamInterface<EndCase> {};

TEST_P(KernelProgramEnds, EndsUnwindToTheLoader) {
    const EndCase& row = GetParam();
    bool after = false;
    dos->RegisterProgram("END.COM", ModelledProgram{[&](Machine& m) {
                             childPsp = m.cpu.ds;
                             row.end(m);
                             // Reached only if the ending came back to the program, as the plain
                             // return in ReturnFromEntry does.
                             after = true;
                         }});
    // Measured before the program is loaded, so that a block left behind by the unwinding shows up
    // as a smaller figure afterwards.
    uint16_t largestBefore = dos->Arena().LargestFree();
    DosResult<ProgramExit> exit = dos->RunProgram("END.COM", "");
    ASSERT_TRUE(exit.ok());
    EXPECT_EQ(exit.value(), row.exit);
    // A freed block has size 0 in the arena, so one comparison serves both the freed and the
    // resident rows.
    EXPECT_EQ(dos->Arena().SizeOf(childPsp), row.residentParagraphs);
    if (row.residentParagraphs == 0) {
        EXPECT_EQ(dos->Arena().LargestFree(), largestBefore) << "everything freed";
    }
    // Rows with a normal end and code 0 are exempt, because ReturnFromEntry has that exit and does
    // set the flag.
    if (row.exit.kind != ExitKind::Normal || row.exit.code != 0) {
        EXPECT_FALSE(after) << "an end never returns";
    }
    // code refers to the live registers, so AX must be checked before the second 4Dh call
    // overwrites it.
    Registers& code = Call(0x4D00);
    EXPECT_EQ(code.ax, (static_cast<uint8_t>(row.exit.kind) << 8) | row.exit.code);
    EXPECT_EQ(Call(0x4D00).ax, 0) << "4Dh hands the code out once";
    EXPECT_EQ(dos->CurrentPsp(), dos->RootPsp());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, KernelProgramEnds,
    ::testing::Values(
        EndCase{"Exit4Ch",
                [](Machine& m) {
                    m.cpu.ax = 0x4C05;
                    m.Interrupt(0x21);
                },
                {5, ExitKind::Normal},
                0},
        EndCase{"Terminate00h",
                [](Machine& m) {
                    m.cpu.ax = 0x0000;
                    m.Interrupt(0x21);
                },
                {0, ExitKind::Normal},
                0},
        EndCase{"Int20h", [](Machine& m) { m.Interrupt(0x20); }, {0, ExitKind::Normal}, 0},
        EndCase{"ReturnFromEntry", [](Machine&) {}, {0, ExitKind::Normal}, 0},
        EndCase{"Int27hKeepsBytes",
                [](Machine& m) {
                    m.cpu.dx = 0x0401;  // bytes: rounded up to 41h paragraphs
                    m.Interrupt(0x27);
                },
                {0, ExitKind::KeepResident},
                0x41},
        EndCase{"KeepResident31h",
                [](Machine& m) {
                    // 31h takes the size in paragraphs, where INT 27h takes bytes, so this number
                    // is kept without conversion.
                    m.cpu.dx = 0x0A16;
                    m.cpu.ax = 0x3100;
                    m.Interrupt(0x21);
                },
                {0, ExitKind::KeepResident},
                0x0A16}),
    [](const ::testing::TestParamInfo<EndCase>& row) { return std::string(row.param.name); });

TEST_F(KernelProgram, FarDosEntryInThePspServesResizeAndKeepResident) {
    // Starts at 1 so that a program which never gets as far as the resize fails the check.
    uint16_t resizeCarry = 1;
    dos->RegisterProgram("TSR.COM", ModelledProgram{[&](Machine& m) {
                             childPsp = m.cpu.ds;
                             const FarPtr dosEntry{childPsp, 0x50};
                             m.cpu.es = childPsp;
                             m.cpu.bx = 0x0A16;
                             m.cpu.ax = 0x4A00;
                             // The far return behind the INT 21h at PSP:50h brings control back to
                             // the next statement, with the result of 4Ah in the registers and
                             // flags.
                             m.FarCall(dosEntry);
                             resizeCarry = m.cpu.Carry();
                             m.cpu.ax = 0x3100;
                             m.cpu.dx = 0x0A16;
                             // A jump leaves no return address, and none is needed: 31h ends the
                             // program and never comes back through the far return.
                             m.Jump(dosEntry);
                         }});
    DosResult<ProgramExit> exit = dos->RunProgram("TSR.COM", "");
    ASSERT_TRUE(exit.ok());
    EXPECT_EQ(resizeCarry, 0);
    EXPECT_EQ(exit.value().kind, ExitKind::KeepResident);
    EXPECT_EQ(dos->Arena().SizeOf(childPsp), 0x0A16);
    // PSP:02h holds the segment just past the program's memory. It has to follow the resize, or
    // the program would still appear to own what it gave back.
    EXPECT_EQ(machine.memory.Read16(FarPtr{childPsp, 0x02}), childPsp + 0x0A16);

    // The next program loads above the resident one.
    uint16_t nextPsp = 0;
    dos->RegisterProgram("NEXT.COM", ModelledProgram{[&](Machine& m) { nextPsp = m.cpu.ds; }});
    ASSERT_TRUE(dos->RunProgram("NEXT.COM", "").ok());
    EXPECT_GT(nextPsp, childPsp + 0x0A16);
}

TEST_F(KernelProgram, MemoryBlocksAllocateResizeAndFree) {
    machine.cpu.bx = 0x0100;
    Registers& allocated = Call(0x4800);
    ASSERT_FALSE(allocated.Carry());
    // Call returns a reference to the machine's live registers, so allocated, tooMuch and grow all
    // name the same object. Whatever is needed later must be copied out before the next call.
    uint16_t block = allocated.ax;

    // FFFFh paragraphs is more than the machine can have, so the call fails with 08h and reports
    // the largest free block in BX.
    machine.cpu.bx = 0xFFFF;
    Registers& tooMuch = Call(0x4800);
    EXPECT_TRUE(tooMuch.Carry());
    EXPECT_EQ(tooMuch.ax, 0x08);
    uint16_t largest = tooMuch.bx;
    machine.cpu.bx = largest;
    ASSERT_FALSE(Call(0x4800).Carry()) << "the largest reported can be had";
    // This block takes the space above the first one, which is what makes the growth below fail.
    uint16_t rest = machine.cpu.ax;

    machine.cpu.es = block;
    machine.cpu.bx = 0x0200;
    Registers& grow = Call(0x4A00);
    EXPECT_TRUE(grow.Carry()) << "the block above is taken";
    // A failed resize reports in BX the most the block could have. With no room above, that is the
    // 100h it already holds.
    EXPECT_EQ(grow.bx, 0x0100);
    machine.cpu.es = block;
    machine.cpu.bx = 0x0080;
    EXPECT_FALSE(Call(0x4A00).Carry());
    EXPECT_EQ(dos->Arena().SizeOf(block), 0x80);

    // With the upper block freed, the first can go from 80h to 300h paragraphs, past its original
    // 100h.
    machine.cpu.es = rest;
    EXPECT_FALSE(Call(0x4900).Carry());
    machine.cpu.es = block;
    machine.cpu.bx = 0x0300;
    EXPECT_FALSE(Call(0x4A00).Carry()) << "grows into the freed space";
    machine.cpu.es = block;
    EXPECT_FALSE(Call(0x4900).Carry());
    machine.cpu.es = block;
    // The block is already gone, so its segment no longer names one and the second free gives 09h.
    Registers& twice = Call(0x4900);
    EXPECT_TRUE(twice.Carry());
    EXPECT_EQ(twice.ax, 0x09);
}

TEST_F(KernelProgram, OpenFilesOfAnEndedProgramAreClosed) {
    uint16_t handle = 0;
    // The program creates a file and returns without closing it, leaving the handle for the kernel
    // to clean up.
    dos->RegisterProgram("OPENS.COM", ModelledProgram{[&](Machine& m) {
                             m.memory.WriteString(FarPtr{kScratch, 0}, "LEFT.TXT");
                             m.cpu.ds = kScratch;
                             m.cpu.dx = 0;
                             m.cpu.cx = 0;
                             m.cpu.ax = 0x3C00;
                             m.Interrupt(0x21);
                             handle = m.cpu.ax;
                         }});
    ASSERT_TRUE(dos->RunProgram("OPENS.COM", "").ok());
    // The number is tried again from the root, where it must mean nothing: 06h is the invalid
    // handle error.
    machine.cpu.bx = handle;
    EXPECT_EQ(Call(0x3E00).ax, 0x06) << "not open in the parent";
    EXPECT_TRUE(std::filesystem::exists(driveC.Path() / "LEFT.TXT"));
}

}  // namespace
}  // namespace kestrelon::testing
