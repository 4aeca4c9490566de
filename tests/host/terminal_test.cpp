// The terminal session on a real pseudo-terminal: raw mode, the alternate screen, and the
// restore on the way out, by return and by signal; the size query and the resize notice.
#include "host/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "host/terminal_sequences.h"
#include "platform/dos/file_system.h"

namespace kestrelon {
namespace {

class PseudoTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        ASSERT_EQ(tcgetattr(slave_, &original_), 0);
    }
    void TearDown() override {
        close(master_);
        close(slave_);
    }

    // Everything the program has written to the terminal so far.
    std::string Written() {
        std::string bytes;
        char buffer[4096];
        ssize_t count;
        while ((count = read(master_, buffer, sizeof buffer)) > 0) {
            bytes.append(buffer, static_cast<size_t>(count));
        }
        return bytes;
    }

    void ExpectOriginalSettings() {
        termios now{};
        ASSERT_EQ(tcgetattr(slave_, &now), 0);
        EXPECT_EQ(now.c_lflag, original_.c_lflag);
        EXPECT_EQ(now.c_iflag, original_.c_iflag);
    }

    int master_ = -1;
    int slave_ = -1;
    termios original_{};
};

TEST_F(PseudoTerminal, SessionHoldsRawModeAndTheAlternateScreenUntilItEnds) {
    {
        host::SysResult<std::unique_ptr<TerminalSession>> opened = TerminalSession::Open(slave_, slave_);
        ASSERT_TRUE(opened.ok()) << opened.error();
        termios raw{};
        ASSERT_EQ(tcgetattr(slave_, &raw), 0);
        EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
        EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
        EXPECT_EQ(raw.c_cc[VMIN], 1);
        const std::string entered = Written();
        EXPECT_NE(entered.find(kEnterAlternateScreen), std::string::npos);
        EXPECT_NE(entered.find(kHideCursor), std::string::npos);

        const auto second = TerminalSession::Open(slave_, slave_);
        ASSERT_FALSE(second.ok());
        EXPECT_EQ(second.error(), EBUSY);
    }
    ExpectOriginalSettings();
    const std::string left = Written();
    EXPECT_NE(left.find(kLeaveAlternateScreen), std::string::npos);
    EXPECT_NE(left.find(kShowCursor), std::string::npos);
    EXPECT_NE(left.find(kResetAttributes), std::string::npos);
}

TEST_F(PseudoTerminal, ExceptionLeavesTheTerminalRestored) {
    try {
        host::SysResult<std::unique_ptr<TerminalSession>> opened = TerminalSession::Open(slave_, slave_);
        ASSERT_TRUE(opened.ok());
        throw std::runtime_error("out");
    } catch (const std::runtime_error&) {
    }
    ExpectOriginalSettings();
    EXPECT_NE(Written().find(kLeaveAlternateScreen), std::string::npos);
}

// A signal that ends the process, or a crash: the terminal is put back, then the signal
// ends the process as it would have.
TEST_F(PseudoTerminal, EndingSignalsRestoreTheTerminalFirst) {
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT}) {
        EXPECT_EXIT(
            {
                // The default action underneath, as in a program without a sanitizer's own
                // SIGSEGV and SIGABRT handlers.
                signal(signalNumber, SIG_DFL);
                host::SysResult<std::unique_ptr<TerminalSession>> opened = TerminalSession::Open(slave_, slave_);
                if (opened.ok()) {
                    raise(signalNumber);
                }
                _exit(0);
            },
            ::testing::KilledBySignal(signalNumber), "")
            << strsignal(signalNumber);
        ExpectOriginalSettings();
        const std::string written = Written();
        EXPECT_NE(written.find(kEnterAlternateScreen), std::string::npos);
        EXPECT_NE(written.find(kLeaveAlternateScreen), std::string::npos)
            << strsignal(signalNumber);
    }
}

int gProbeFd = -1;
constexpr char kCleanedInRawMode[] = "[cleaned in raw mode]";

// The clean-up the program runs, and a note on the terminal whether it is still raw.
void CleanUpAndNote() {
    RemoveTemporaryFilesLeft();
    termios now{};
    if (tcgetattr(gProbeFd, &now) == 0 && (now.c_lflag & ICANON) == 0) {
        [[maybe_unused]] const ssize_t written =
            write(gProbeFd, kCleanedInRawMode, sizeof kCleanedInRawMode - 1);
    }
}

// A signal that ends the run removes the temporary files that have names of their own (where the
// file system gives no unnamed ones) before the terminal is put back.
TEST_F(PseudoTerminal, EndingSignalsRemoveTemporaryFilesBeforeTheTerminalIsRestored) {
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("kestrelon-signal-" + std::to_string(getpid()));
    for (int signalNumber : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        std::filesystem::create_directories(directory);
        EXPECT_EXIT(
            {
                signal(signalNumber, SIG_DFL);
                DriveConfig drives;
                drives.roots['C'] = directory.string();
                drives.workingDirectory = directory.string();
                FileSystem files(drives);
                files.SetTemporaryFiles(TemporaryFiles::Named);
                const bool made = files.CreateTemporary("", 0).ok() &&
                                  std::filesystem::exists(directory / "~DOS0001.TMP");
                gProbeFd = slave_;
                TerminalSession::CleanUpOnEndingSignal(CleanUpAndNote);
                host::SysResult<std::unique_ptr<TerminalSession>> opened = TerminalSession::Open(slave_, slave_);
                if (made && opened.ok()) {
                    raise(signalNumber);
                }
                _exit(0);
            },
            ::testing::KilledBySignal(signalNumber), "")
            << strsignal(signalNumber);
        EXPECT_TRUE(std::filesystem::is_empty(directory)) << strsignal(signalNumber);
        const std::string written = Written();
        const size_t note = written.find(kCleanedInRawMode);
        EXPECT_NE(note, std::string::npos) << strsignal(signalNumber);
        EXPECT_LT(note, written.find(kLeaveAlternateScreen)) << strsignal(signalNumber);
        ExpectOriginalSettings();
        std::filesystem::remove_all(directory);
    }
}

// Under nohup SIGHUP is ignored; the session must not turn it into an ending signal.
TEST_F(PseudoTerminal, IgnoredSignalStaysIgnored) {
    EXPECT_EXIT(
        {
            signal(SIGHUP, SIG_IGN);
            host::SysResult<std::unique_ptr<TerminalSession>> opened = TerminalSession::Open(slave_, slave_);
            raise(SIGHUP);
            std::exit(opened.ok() ? 4 : 1);
        },
        ::testing::ExitedWithCode(4), "");
    ExpectOriginalSettings();
}

TEST_F(PseudoTerminal, ExitWithoutUnwindingRestoresTheTerminal) {
    EXPECT_EXIT(
        {
            host::SysResult<std::unique_ptr<TerminalSession>> opened = TerminalSession::Open(slave_, slave_);
            std::exit(opened.ok() ? 3 : 1);
        },
        ::testing::ExitedWithCode(3), "");
    ExpectOriginalSettings();
    EXPECT_NE(Written().find(kLeaveAlternateScreen), std::string::npos);
}

TEST_F(PseudoTerminal, SizeComesFromTheTerminal) {
    winsize size{};
    size.ws_col = 132;
    size.ws_row = 43;
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
    EXPECT_EQ(QueryTerminalSize(slave_), (TerminalSize{132, 43}));

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    EXPECT_EQ(QueryTerminalSize(pipeFds[0]), std::nullopt);
    close(pipeFds[0]);
    close(pipeFds[1]);
}

TEST(ResizeWatch, ReportsEachResizeOnce) {
    host::SysResult<std::unique_ptr<ResizeWatch>> opened = ResizeWatch::Open();
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_FALSE(opened.value()->TakeResize());
    raise(SIGWINCH);
    raise(SIGWINCH);
    EXPECT_TRUE(opened.value()->TakeResize());
    EXPECT_FALSE(opened.value()->TakeResize());
}

TEST(TerminalProblem, NamesWhatIsMissing) {
    const struct {
        const char* term;
        bool input;
        bool output;
        const char* mentions;  // null: no problem
    } rows[] = {
        {"xterm-256color", true, true, nullptr},
        {"linux", true, true, nullptr},
        {nullptr, true, true, "TERM is not set"},
        {"", true, true, "TERM is not set"},
        {"dumb", true, true, "\"dumb\""},
        {"xterm", false, true, "must be a terminal"},
        {"xterm", true, false, "must be a terminal"},
    };
    for (const auto& row : rows) {
        const std::optional<std::string> problem = TerminalProblem(row.term, row.input, row.output);
        if (row.mentions == nullptr) {
            EXPECT_EQ(problem, std::nullopt) << row.term;
        } else {
            ASSERT_TRUE(problem) << (row.term ? row.term : "(unset)");
            EXPECT_NE(problem->find(row.mentions), std::string::npos) << *problem;
        }
    }
    EXPECT_EQ(kNoTerminalExitStatus, 2);
}

}  // namespace
}  // namespace kestrelon
