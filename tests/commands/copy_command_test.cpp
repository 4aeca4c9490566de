// Copy: its prompts, targets, the safe replace, and the faults that must never cost data.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <functional>

#include "commands/copy_file.h"
#include "commands/copy_progress.h"
#include "tests/commands/file_command_fixture.h"
#include "tests/dos/file_system_mount.h"
#include "tests/support/sparse_file.h"

namespace kestrelon {
namespace {

using namespace shell_testing;

class CopyCommandTest : public FileCommandTest {
  protected:
    CopyCommandTest() {
        Make("README.TXT", "the readme");
        Make("NOTES.TXT", "some notes");
        MakeDirectory("DOCS");
        fs::last_write_time(C("README.TXT"),
                            fs::file_time_type::clock::now() - std::chrono::hours(48));
        Show();
    }
    // A file system of 64 KiB over the directory SMALL of drive C:, or why there is none.
    std::optional<std::string> MountSmallDisk(std::optional<testing::PrivateMount>& mount) {
        MakeDirectory("SMALL");
        mount.emplace(C("SMALL"), "tmpfs");
        if (!mount->Mounted()) {
            return mount->Why();
        }
        EXPECT_EQ(::mount(nullptr, C("SMALL").c_str(), nullptr, MS_REMOUNT, "size=64k"), 0);
        return std::nullopt;
    }
    CopyOutcome CopyFile(std::string_view source, std::string_view target) {
        CopyProgress progress(shell, 1);
        return CopyOneFile(shell, source, target, progress, 1);
    }
};

// Bytes that differ from one offset to the next, so that a piece out of place shows.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 131 + i / 4093) & 0xFF);
    }
    return bytes;
}

// On the way to DOS: counts the kernel's range copies (6Fh) and those it answered, and from a
// given call on refuses them as a kernel without 6Fh would.
class RangeCopyHook {
  public:
    static constexpr int kNever = 0;
    explicit RangeCopyHook(Machine& machine, int refuseFrom = kNever)
        : machine_(machine), previous_(machine.GetVector(0x21)) {
        machine.PlaceHandler(kEntry, [this, refuseFrom](Machine& m) {
            if (m.cpu.ax.High() != 0x6F) {
                m.SimulateInterrupt(previous_);
                return;
            }
            ++calls_;
            if (refuseFrom != kNever && calls_ >= refuseFrom) {
                m.cpu.SetCarry(true);
                m.cpu.ax = 0x01;
                return;
            }
            m.SimulateInterrupt(previous_);
            answered_ += m.cpu.Carry() ? 0 : 1;
        });
        machine.SetVector(0x21, kEntry);
    }
    ~RangeCopyHook() { machine_.SetVector(0x21, previous_); }
    RangeCopyHook(const RangeCopyHook&) = delete;
    RangeCopyHook& operator=(const RangeCopyHook&) = delete;
    int Calls() const { return calls_; }
    int Answered() const { return answered_; }

  private:
    static constexpr FarPtr kEntry{0xE000, 0x0100};
    Machine& machine_;
    FarPtr previous_;
    int calls_ = 0;
    int answered_ = 0;
};

// Whether copy_file_range(2) works beside `file` (an older kernel, a sandbox may refuse it).
bool HostCopiesRanges(const fs::path& file) {
    const fs::path probe = file.parent_path() / "PROBE.BIN";
    const int from = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const int to = open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const bool copies =
        from >= 0 && to >= 0 && copy_file_range(from, nullptr, to, nullptr, 1, 0) == 1;
    for (int fd : {from, to}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    fs::remove(probe);
    return copies;
}

using testing_support::AllocatedBytes;

TEST_F(CopyCommandTest, PromptsOfOneFileOfADirectoryAndOfMarkedFiles) {
    struct Case {
        const char* cursor;
        bool mark;
        const char* keys;
        const char* prompt;
    };
    const Case cases[] = {
        {"README.TXT", false, "", "COPY README.TXT"},
        {"DOCS", false, "", "COPY"},
        {"README.TXT", false, "<Tab>", "COPY"},
        {"README.TXT", true, "", "COPY MARKED FILES TO:"},
        {"README.TXT", true, "<ShiftTab>", "COPY MARKED FILES TO: C:\\"},
        {"README.TXT", true, "<ShiftTab><Tab>", "COPY MARKED FILES TO:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cursor) + c.keys);
        Show();
        if (c.mark) {
            Mark(c.cursor);
        }
        PutCursorOnName(c.cursor);
        RunUntilItWaits(CopyCommand, c.keys);
        EXPECT_EQ(PromptLine(), c.prompt);
    }
    for (bool mark : {false, true}) {
        Show();
        if (mark) {
            Mark("NOTES.TXT");
        }
        PutCursorOnName("README.TXT");
        RunCommand(CopyCommand, "<Esc>");
        EXPECT_EQ(CommandBarStart(), "Copy");
        EXPECT_EQ(HostNames(pc.driveC.Path()),
                  (std::vector<std::string>{"DOCS", "NOTES.TXT", "README.TXT"}));
    }
}

TEST_F(CopyCommandTest, OneFileToANameADirectoryAndADrive) {
    PutCursorOnName("README.TXT");
    RunCommand(CopyCommand, "copy.txt<Enter>");
    EXPECT_EQ(Content(C("COPY.TXT")), "the readme");
    EXPECT_LE(
        std::chrono::abs(fs::last_write_time(C("COPY.TXT")) - fs::last_write_time(C("README.TXT"))),
        std::chrono::seconds(2))
        << "the date and time are kept, to DOS's two seconds";
    EXPECT_NE(std::find(Listed().begin(), Listed().end(), "COPY.TXT"), Listed().end())
        << "the list is read again";

    for (const char* target : {"DOCS", "NEW\\", "A:"}) {
        SCOPED_TRACE(target);
        PutCursorOnName("NOTES.TXT");
        RunCommand(CopyCommand, std::string(target) + "<Enter>");
    }
    EXPECT_EQ(Content(C("DOCS/NOTES.TXT")), "some notes");
    EXPECT_EQ(Content(C("NEW/NOTES.TXT")), "some notes") << "a name ending in \\ is made";
    EXPECT_EQ(Content(A("NOTES.TXT")), "some notes");

    // A pattern as the source goes into a directory made for it.
    PutCursorOnName("DOCS");
    RunCommand(CopyCommand, "*.txt<Enter>many<Enter>");
    EXPECT_EQ(HostNames(C("MANY")),
              (std::vector<std::string>{"COPY.TXT", "NOTES.TXT", "README.TXT"}));
}

TEST_F(CopyCommandTest, AnExistingTargetIsReplacedWholeAndAReadOnlyOneIsRefused) {
    Make("OLD.TXT", "old contents, longer than the new ones");
    fs::permissions(C("OLD.TXT"), fs::perms(0640));
    Make("KEEP.TXT", "kept");
    ReadOnly(C("KEEP.TXT"));
    Show();
    PutCursorOnName("README.TXT");
    RunCommand(CopyCommand, "old.txt<Enter>");
    EXPECT_EQ(Content(C("OLD.TXT")), "the readme");
    EXPECT_EQ(fs::status(C("OLD.TXT")).permissions(), fs::perms(0640));

    PutCursorOnName("README.TXT");
    RunUntilItWaits(CopyCommand, "keep.txt<Enter>");
    EXPECT_EQ(MessageLine(), std::string("File Creation Error - ") + kPressAnyKey);
    EXPECT_EQ(Content(C("KEEP.TXT")), "kept");
    EXPECT_EQ(HostNames(pc.driveC.Path()),
              (std::vector<std::string>{"DOCS", "KEEP.TXT", "NOTES.TXT", "OLD.TXT", "README.TXT"}))
        << "no file left behind";
}

TEST_F(CopyCommandTest, OntoItselfByAnyNameIsRefusedAndTheSourceStays) {
    MakeDirectory("SUB");
    ASSERT_EQ(symlink("../README.TXT", C("SUB/LINK.TXT").c_str()), 0);
    fs::create_hard_link(C("README.TXT"), C("HARD.TXT"));
    Show();
    const uint64_t before = Digest(C("README.TXT"));
    for (const char* target : {"README.TXT", "readme.txt", ".\\README.TXT", "C:\\README.TXT",
                               "SUB\\LINK.TXT", "HARD.TXT", "SUB\\..", "."}) {
        SCOPED_TRACE(target);
        PutCursorOnName("README.TXT");
        RunUntilItWaits(CopyCommand, std::string(target) + "<Enter>");
        EXPECT_EQ(MessageLine(), std::string("File Creation Error - ") + kPressAnyKey);
        EXPECT_EQ(Digest(C("README.TXT")), before);
        EXPECT_EQ(fs::file_size(C("README.TXT")), 10u);
        EXPECT_TRUE(fs::is_symlink(C("SUB/LINK.TXT")));
        Show();
    }
    EXPECT_EQ(HostNames(pc.driveC.Path()),
              (std::vector<std::string>{"DOCS", "HARD.TXT", "NOTES.TXT", "README.TXT", "SUB"}));

    // The marked files into their own directory: the first is refused and nothing is touched.
    Mark("README.TXT");
    Mark("NOTES.TXT");
    RunUntilItWaits(CopyCommand, ".<Enter>");
    EXPECT_EQ(MessageLine(), std::string("File Creation Error - ") + kPressAnyKey);
    EXPECT_EQ(Content(C("NOTES.TXT")), "some notes");
    EXPECT_EQ(Digest(C("README.TXT")), before);
}

// A new name that no file can take is refused before any data moves.
TEST_F(CopyCommandTest, ANameOnlyADeviceAnswersToOrNoDosNameIsRefused) {
    for (const char* target : {"CON", "prn.txt", "A+B.TXT", "TOOLONGNAME.TXT"}) {
        SCOPED_TRACE(target);
        PutCursorOnName("README.TXT");
        RunUntilItWaits(CopyCommand, std::string(target) + "<Enter>");
        EXPECT_EQ(MessageLine(), std::string("File Creation Error - ") + kPressAnyKey);
        EXPECT_EQ(HostNames(pc.driveC.Path()),
                  (std::vector<std::string>{"DOCS", "NOTES.TXT", "README.TXT"}));
        Show();
    }
}

TEST_F(CopyCommandTest, MarkedFilesGoIntoADirectoryNeverOntoOneFile) {
    Make("TARGET.TXT", "target");
    Show();
    Mark("README.TXT");
    Mark("NOTES.TXT");
    RunUntilItWaits(CopyCommand, "target.txt<Enter>");
    EXPECT_EQ(MessageLine(), std::string("File Creation Error - ") + kPressAnyKey);
    EXPECT_EQ(Content(C("TARGET.TXT")), "target");

    Show();
    Mark("README.TXT");
    Mark("NOTES.TXT");
    RunCommand(CopyCommand, "both<Enter>");
    EXPECT_EQ(HostNames(C("BOTH")), (std::vector<std::string>{"NOTES.TXT", "README.TXT"}));
    EXPECT_EQ(shell.entries.markedCount, 0) << "the re-read clears the marks";
}

// A device's name as the target is refused, NUL and COM1 as CON is, and a host file of that
// name is never written.
TEST_F(CopyCommandTest, ADeviceNameAsTheTargetIsRefusedAndNoHostFileIsWritten) {
    Make("NUL", "host nul");
    Make("com1.txt", "host com1");
    Show();
    const auto before = HostNames(pc.driveC.Path());
    for (const char* target : {"NUL", "nul.txt", "COM1.TXT", "com4", "CON", "DOCS\\NUL"}) {
        SCOPED_TRACE(target);
        PutCursorOnName("README.TXT");
        RunUntilItWaits(CopyCommand, std::string(target) + "<Enter>");
        EXPECT_EQ(MessageLine(), std::string("File Creation Error - ") + kPressAnyKey);
        EXPECT_EQ(HostNames(pc.driveC.Path()), before) << "no temporary file left";
        EXPECT_TRUE(fs::is_empty(C("DOCS")));
        Show();
    }
    EXPECT_EQ(Content(C("NUL")), "host nul");
    EXPECT_EQ(Content(C("com1.txt")), "host com1");
}

TEST_F(CopyCommandTest, ReportsAMissingSourceAndADirectoryThatCannotBeMade) {
    PutCursorOnName("DOCS");
    RunUntilItWaits(CopyCommand, "none.txt<Enter>x.txt<Enter>");
    EXPECT_EQ(MessageLine(), std::string("File not found - ") + kPressAnyKey);
    Show();
    Mark("README.TXT");
    RunUntilItWaits(CopyCommand, "NO\\SUCH\\<Enter>");
    EXPECT_EQ(MessageLine(), std::string("Cannot create subdir - ") + kPressAnyKey);
    EXPECT_FALSE(fs::exists(C("NO")));
}

// A file system of 64 KiB over a directory of drive C: the copy fills it up.
TEST_F(CopyCommandTest, ADiskThatFillsUpLeavesTheSourceAndNoPartialTarget) {
    std::optional<testing::PrivateMount> mount;
    if (std::optional<std::string> why = MountSmallDisk(mount)) {
        GTEST_SKIP() << *why;
    }
    Make("BIG.BIN", std::string(512 * 1024, 'b'));
    Make("SMALL/OLD.BIN", "old");
    Show();
    const uint64_t before = Digest(C("BIG.BIN"));
    for (const char* target : {"SMALL\\NEW.BIN", "SMALL\\OLD.BIN"}) {
        SCOPED_TRACE(target);
        PutCursorOnName("BIG.BIN");
        RunUntilItWaits(CopyCommand, std::string(target) + "<Enter>");
        EXPECT_EQ(MessageLine(), std::string("Disk full - ") + kPressAnyKey);
        EXPECT_EQ(Digest(C("BIG.BIN")), before);
        EXPECT_EQ(HostNames(C("SMALL")), (std::vector<std::string>{"OLD.BIN"}));
        EXPECT_EQ(Content(C("SMALL/OLD.BIN")), "old") << "a replaced file stays as it was";
        Show();
    }
}

// Within one file system the kernel copies the range itself; the full disk it meets there ends
// the copy as the blocks' short write does.
TEST_F(CopyCommandTest, ADiskFilledByTheKernelsRangeCopyLeavesNoPartialTarget) {
    std::optional<testing::PrivateMount> mount;
    if (std::optional<std::string> why = MountSmallDisk(mount)) {
        GTEST_SKIP() << *why;
    }
    Make("SMALL/SOURCE.BIN", std::string(40 * 1024, 's'));
    Make("SMALL/OLD.BIN", "old");
    for (const char* target : {"SMALL\\NEW.BIN", "SMALL\\OLD.BIN"}) {
        SCOPED_TRACE(target);
        RangeCopyHook range(pc.pc.machine);
        const CopyOutcome outcome = CopyFile("SMALL\\SOURCE.BIN", target);
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error(), FileError::diskFull);
        EXPECT_GE(range.Answered(), 1) << "the kernel copied until the disk was full";
        EXPECT_EQ(HostNames(C("SMALL")), (std::vector<std::string>{"OLD.BIN", "SOURCE.BIN"}));
        EXPECT_EQ(Content(C("SMALL/OLD.BIN")), "old");
    }
}

// A source of 5 GiB that is nearly all hole, with bytes past 4 GiB: the copy is as sparse.
TEST_F(CopyCommandTest, ALargeSparseSourceCopiesSparse) {
    constexpr uint64_t kSize = (uint64_t{5} << 30) + 3;
    if (std::optional<std::string> refused =
            testing_support::MakeSparseFile(C("SPARSE.BIN"), kSize)) {
        GTEST_SKIP() << *refused;
    }
    {
        std::fstream out(C("SPARSE.BIN"), std::ios::binary | std::ios::in | std::ios::out);
        out << "head";
        out.seekp(static_cast<std::streamoff>(kSize - 4));
        out << "tail";
    }
    if (AllocatedBytes(C("SPARSE.BIN")) > (1 << 20) || !HostCopiesRanges(C("README.TXT"))) {
        GTEST_SKIP() << "the host keeps no holes or copies no ranges here";
    }
    const CopyOutcome outcome = CopyFile("SPARSE.BIN", "COPY.BIN");
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value(), CopyStatus::Copied);
    EXPECT_EQ(fs::file_size(C("COPY.BIN")), kSize);
    EXPECT_LT(AllocatedBytes(C("COPY.BIN")), uint64_t{1} << 20);
    std::ifstream in(C("COPY.BIN"), std::ios::binary);
    std::string head(8, '\0');
    std::string tail(8, '\0');
    in.read(head.data(), 8);
    in.seekg(static_cast<std::streamoff>(kSize - 8));
    in.read(tail.data(), 8);
    EXPECT_EQ(head, std::string("head\0\0\0\0", 8));
    EXPECT_EQ(tail, std::string("\0\0\0\0tail", 8));
}

// Where the kernel refuses its range copy (from the first piece, or after two), the blocks go on
// from where the pieces stopped.
TEST_F(CopyCommandTest, WhereTheKernelRefusesItsRangeCopyTheBlocksGoOnFromThere) {
    const std::string bytes = Pattern(4 << 20);  // 16 pieces
    Make("ZBIG.BIN", bytes);
    for (int refuseFrom : {1, 3}) {
        SCOPED_TRACE(refuseFrom);
        fs::remove(C("COPY.BIN"));
        RangeCopyHook range(pc.pc.machine, refuseFrom);
        const CopyOutcome outcome = CopyFile("ZBIG.BIN", "COPY.BIN");
        ASSERT_TRUE(outcome.ok());
        EXPECT_EQ(outcome.value(), CopyStatus::Copied);
        EXPECT_EQ(range.Calls(), refuseFrom) << "no piece asked for after the refusal";
        EXPECT_TRUE(Content(C("COPY.BIN")) == bytes);
    }
}

enum class Then : uint8_t { TypeEsc, TypeNothing };

// The scripted keys first; then a host whose clock runs 100 ms a look and which, at a given
// look, does what the test asks and types.
class SlowHost : public MachineHost {
  public:
    SlowHost(Pc& pc, KeyboardHost& keys, int escAt, std::function<void()> atEsc,
             Then then = Then::TypeEsc)
        : pc_(pc), keys_(keys), escAt_(escAt), atEsc_(std::move(atEsc)), then_(then) {}
    void WaitForEvent(Machine& machine, std::optional<Nanoseconds> deadline) override {
        if (!keys_.Done()) {
            keys_.WaitForEvent(machine, deadline);
            return;
        }
        machine.Advance(std::chrono::milliseconds(100));
        if (++looks_ == escAt_) {
            atEsc_();
            if (then_ == Then::TypeEsc) {
                pc_.Keyboard().PushScanCodes(Keystroke{ScanNumber(KeyScan::Esc)}.Codes());
            }
        }
    }

  private:
    Pc& pc_;
    KeyboardHost& keys_;
    int looks_ = 0;
    int escAt_;
    std::function<void()> atEsc_;
    Then then_;
};

TEST_F(CopyCommandTest, ALongCopyShowsHowFarItIsAndEscStopsItLeavingNoPartialTarget) {
    Make("ZBIG.BIN", std::string(4 << 20, 'b'));  // 128 blocks
    Show();
    Mark("README.TXT");
    Mark("ZBIG.BIN");
    std::string progress;
    SlowHost host(pc.pc, pc.keyboard, 8, [&] { progress = MessageLine(); });
    pc.pc.machine.SetHost(&host);
    RangeCopyHook range(pc.pc.machine);
    TypeKeys(pc, "out<Enter>");
    CopyCommand(shell);
    pc.pc.machine.SetHost(&pc.keyboard);
    EXPECT_GE(range.Answered(), 3) << "Esc came between the pieces the kernel copied";
    EXPECT_EQ(progress.substr(0, 21), "Copying file 2 of 2: ") << progress;
    EXPECT_NE(progress.find(" of 4,194,304 bytes - Esc stops"), std::string::npos) << progress;
    EXPECT_EQ(HostNames(C("OUT")), (std::vector<std::string>{"README.TXT"}))
        << "the file done stays, the one stopped leaves nothing";
    EXPECT_EQ(Content(C("OUT/README.TXT")), "the readme");
    EXPECT_EQ(CommandBarStart(), "Copy");
}

// Whichever way the kernel makes the temporary file (with no name where the file system allows,
// under a name of its own where it does not), no name the user gave holds anything before the
// copy is complete, and the copy leaves only the target behind.
TEST_F(CopyCommandTest, TheTargetsNameAppearsOnlyWithTheCompleteCopy) {
    struct Case {
        TemporaryFiles temporaries;
        const char* target;
        std::vector<std::string> during;
        std::vector<std::string> after;
    };
    const std::vector<std::string> before = {"DOCS", "NOTES.TXT", "OLD.BIN", "README.TXT",
                                             "ZBIG.BIN"};
    auto with = [&](std::vector<std::string> names, const std::string& name) {
        names.push_back(name);
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> withNew = with(before, "NEW.BIN");
    const std::vector<std::string> withTemporary = with(before, "~DOS0001.TMP");
    const Case cases[] = {
        {TemporaryFiles::UnnamedWherePossible, "NEW.BIN", before, withNew},
        {TemporaryFiles::UnnamedWherePossible, "OLD.BIN", before, before},
        {TemporaryFiles::Named, "NEW.BIN", withTemporary, withNew},
        {TemporaryFiles::Named, "OLD.BIN", withTemporary, before},
    };
    const std::string big(4 << 20, 'b');
    Make("ZBIG.BIN", big);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) +
                     (c.temporaries == TemporaryFiles::Named ? " named" : " unnamed"));
        fs::remove(C("NEW.BIN"));
        Make("OLD.BIN", "old");
        pc.pc.DosKernel().Files().SetTemporaryFiles(c.temporaries);
        std::vector<std::string> during;
        std::string oldDuring;
        SlowHost host(
            pc.pc, pc.keyboard, 3,
            [&] {
                during = HostNames(pc.driveC.Path());
                oldDuring = Content(C("OLD.BIN"));
            },
            Then::TypeNothing);
        pc.pc.machine.SetHost(&host);
        CopyProgress progress(shell, 1);
        const CopyOutcome outcome = CopyOneFile(shell, "ZBIG.BIN", c.target, progress, 1);
        pc.pc.machine.SetHost(&pc.keyboard);
        ASSERT_TRUE(outcome.ok());
        EXPECT_EQ(outcome.value(), CopyStatus::Copied);
        EXPECT_EQ(during, c.during);
        EXPECT_EQ(oldDuring, "old") << "a file being replaced stays as it was until the end";
        EXPECT_EQ(Content(C(c.target)), big);
        EXPECT_EQ(HostNames(pc.driveC.Path()), c.after);
    }
}

// A new name is checked free before the copy and taken only if it is still free at the end: a
// file another program put there meanwhile stays.
TEST_F(CopyCommandTest, ANewNameTakenMeanwhileByAnotherFileIsNeverReplaced) {
    Make("ZBIG.BIN", std::string(4 << 20, 'b'));
    for (TemporaryFiles temporaries :
         {TemporaryFiles::UnnamedWherePossible, TemporaryFiles::Named}) {
        SCOPED_TRACE(temporaries == TemporaryFiles::Named ? "named" : "unnamed");
        fs::remove(C("NEW.BIN"));
        pc.pc.DosKernel().Files().SetTemporaryFiles(temporaries);
        bool nameWasFree = false;
        SlowHost host(
            pc.pc, pc.keyboard, 3,
            [&] {
                nameWasFree = !fs::exists(C("NEW.BIN"));
                Make("NEW.BIN", "theirs");
            },
            Then::TypeNothing);
        pc.pc.machine.SetHost(&host);
        CopyProgress progress(shell, 1);
        const CopyOutcome outcome = CopyOneFile(shell, "ZBIG.BIN", "NEW.BIN", progress, 1);
        pc.pc.machine.SetHost(&pc.keyboard);
        EXPECT_TRUE(nameWasFree) << "nothing holds the name during the copy";
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error(), FileError::fileCreationError);
        EXPECT_EQ(Content(C("NEW.BIN")), "theirs");
        EXPECT_EQ(
            HostNames(pc.driveC.Path()),
            (std::vector<std::string>{"DOCS", "NEW.BIN", "NOTES.TXT", "README.TXT", "ZBIG.BIN"}))
            << "no temporary file is left";
    }
}

}  // namespace
}  // namespace kestrelon
