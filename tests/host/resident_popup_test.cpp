// The resident run at a pop-up, over a real child in a pseudo-terminal and a terminal
// (libvterm) fed with everything the run writes: what the shell saves as the user's screen is
// the child's screen from the shadow, the pop-up's page shows whole whatever the child left the
// terminal in, and after Esc the terminal is where the child left it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/bridge_program.h"
#include "host/child_end_watch.h"
#include "host/cp437.h"
#include "host/pc_display.h"
#include "host/pty_child.h"
#include "host/resident_host.h"
#include "host/terminal_sequences.h"
#include "platform/bios/key_buffer.h"
#include "platform/services/program_name.h"
#include "resident/startup.h"
#include "tests/host/vterm_screen.h"

namespace kestrelon {
namespace {

using testing::VtermScreen;

constexpr std::string_view kHotkey = "\x1b[2;5~";  // Ctrl+Ins under xterm

// Kestrelon installed on a PC whose terminal is a pseudo-terminal the test reads, over a child
// that writes `childText` and then waits for a line.
class ResidentOverChild {
  public:
    ResidentOverChild(const std::string& script, size_t childTextSize,
                      std::optional<AlternateScreenCodes> alternateScreen = std::nullopt)
        : childTextSize_(childTextSize), alternateScreen_(std::move(alternateScreen)) {
        winsize windowSize{kPageRows, kPageColumns, 0, 0};
        EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &windowSize), 0);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        termios settings{};
        EXPECT_EQ(tcgetattr(slave_, &settings), 0);
        settings = RawSettings(settings);
        settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        EXPECT_EQ(tcsetattr(slave_, TCSANOW, &settings), 0);
        reader_ = std::thread([this] { ReadTerminal(); });

        PcConfig config;
        config.drives = DriveConfig{{{'C', "/"}}, "/", {}};
        pc_.emplace(config);
        kestrelon_.emplace(pc_->machine);
        [[maybe_unused]] const auto installed =
            pc_->DosKernel().RunProgram(KestrelonProgram(*kestrelon_), kProgramFileName, "");
        EXPECT_TRUE(kestrelon_->resident);
        // The keep-resident call arms the activation guard for 18 ticks: let them pass.
        pc_->machine.EnableInterrupts();
        pc_->machine.Advance(std::chrono::seconds(2));
        pc_->machine.DeliverPendingInterrupts();

        ChildOptions childOptions;
        childOptions.command = {"/bin/sh", "-c", script};
        childOptions.size = TerminalSize{kPageColumns, kPageRows};
        auto spawned = PtyChild::Spawn(childOptions);
        EXPECT_TRUE(spawned.ok()) << spawned.error();
        if (spawned.ok()) {
            child_ = std::move(spawned).value();
        }
    }

    ~ResidentOverChild() {
        stopReading_ = true;
        reader_.join();
        close(master_);
        close(slave_);
    }

    // Everything the run has written to the terminal so far: a mark written after it is
    // waited for (a pseudo-terminal hands bytes on later than it takes them), then taken out.
    std::string TerminalBytes() {
        const std::string mark = "\x01mark " + std::to_string(++marks_) + "\x01";
        [[maybe_unused]] const ssize_t written = write(slave_, mark.data(), mark.size());
        for (;;) {
            {
                const std::lock_guard lock(mutex_);
                const size_t at = received_.find(mark);
                if (at != std::string::npos) {
                    received_.erase(at, mark.size());
                    return received_.substr(0, at);
                }
            }
            usleep(1000);
        }
    }

    // Runs until the child has ended: the hotkey is pressed (again after a refusal) once the
    // child's text waits to be read; `during` runs in the pop-up, after the host has drawn it;
    // then the child is sent a line. Returns whether the pop-up came.
    bool Run(const std::function<void(Shell&)>& during) {
        std::atomic<bool> poppedUp = false;
        std::atomic<bool> popupOver = false;
        const pid_t childPid = child_->Pid();
        kestrelon_->resident->popupBody = [&](Shell& shell) {
            poppedUp = true;
            before_ = TerminalBytes();
            Present(shell);
            during(shell);
            popupOver = true;
        };
        std::optional<KeyDecoder> decoder = KeyDecoder::Create("xterm-256color");
        EXPECT_TRUE(decoder);
        ChildEndWatch childEnd;
        TerminalOutput output(slave_);
        ResidentTerminal terminal;
        terminal.inputFd = slave_;
        terminal.outputFd = slave_;
        terminal.alternateScreen = alternateScreen_;
        ResidentHost host(*pc_, ResidentStatus(*kestrelon_->resident), output, *child_,
                          std::move(*decoder), ColourSupport::Ansi16, childEnd, terminal);
        BridgeProgram bridge(*pc_, ResidentStatus(*kestrelon_->resident), host, *child_);
        bridge.RegisterPrograms();
        host.ShowSignOn();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int waiting = 0;
        while (std::chrono::steady_clock::now() < limit &&
               (ioctl(child_->MasterFd(), FIONREAD, &waiting) != 0 ||
                static_cast<size_t>(waiting) < childTextSize_)) {
            usleep(1000);
        }
        // A press may be refused (the child busy a moment, the activation guard): the hotkey
        // again until the pop-up comes, as a user presses it again; then the line the child
        // waits for. Past the limit the child is ended, so that the run ends and the test fails
        // instead of waiting for ever.
        std::thread presser([&] {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!poppedUp && std::chrono::steady_clock::now() < giveUp) {
                [[maybe_unused]] const ssize_t written =
                    write(master_, kHotkey.data(), kHotkey.size());
                for (int i = 0; i < 50 && !poppedUp; ++i) {
                    usleep(10'000);
                }
            }
            while (poppedUp && !popupOver && std::chrono::steady_clock::now() < giveUp) {
                usleep(1000);
            }
            // A line typed while the pop-up is still closing is the shell's: again until the
            // child has answered it.
            while (poppedUp && std::chrono::steady_clock::now() < giveUp &&
                   TerminalBytes().find(kAnswered) == std::string::npos) {
                [[maybe_unused]] const ssize_t written = write(master_, "\r", 1);
                usleep(100'000);
            }
            if (!poppedUp || TerminalBytes().find(kAnswered) == std::string::npos) {
                kill(childPid, SIGHUP);
            }
        });
        bridge.Run();
        presser.join();
        return poppedUp;
    }

    // Lets the host draw the frame, as the shell's wait for a key does (a wait of the machine
    // may only deliver timer ticks). Hotkeys pressed again while the pop-up came are keys for
    // the shell: the host hands them to the keyboard first, and they are thrown away here.
    static void Present(Shell& shell) {
        constexpr int kRounds = 20;
        for (int round = 0; round < kRounds; ++round) {
            FlushKeys(shell.machine.memory);
            shell.machine.Host()->WaitForEvent(shell.machine, shell.machine.Now());
        }
    }

    // What the terminal had received when the pop-up began.
    const std::string& Before() const { return before_; }
    Pc& GetPc() { return *pc_; }
    int ChildMasterFd() const { return child_->MasterFd(); }

    // What every child ends with, once it has its line.
    static constexpr std::string_view kAnswered = "ANSWERED";

  private:
    void ReadTerminal() {
        while (!stopReading_) {
            char buffer[65536];
            ssize_t count = 0;
            {
                const std::lock_guard lock(mutex_);
                count = read(master_, buffer, sizeof buffer);
                if (count > 0) {
                    received_.append(buffer, static_cast<size_t>(count));
                }
            }
            if (count <= 0) {
                pollfd fd{master_, POLLIN, 0};
                poll(&fd, 1, 10);
            }
        }
    }

    size_t childTextSize_;
    std::optional<AlternateScreenCodes> alternateScreen_;
    int master_ = -1;
    int slave_ = -1;
    std::optional<Pc> pc_;
    std::optional<Kestrelon> kestrelon_;
    std::unique_ptr<PtyChild> child_;
    std::mutex mutex_;
    std::string received_;
    std::atomic<int> marks_ = 0;
    std::atomic<bool> stopReading_ = false;
    std::thread reader_;
    std::string before_;
};

TEST(ResidentPopupTest, TheShellSavesTheChildsScreenAsTheUsersScreen) {
    // Red text, an arrow CP437 has (1Ah) and a euro sign it has not; then the child waits for
    // a key, so that the pop-up may come.
    const std::string_view childText = "SHADOW \033[31mRED\033[m \342\206\222\342\202\254";
    ResidentOverChild run(
        "printf 'SHADOW \\033[31mRED\\033[m \\342\\206\\222\\342\\202\\254'; read line; "
        "echo ANSWERED",
        childText.size());
    std::optional<TextScreen> saved;
    ASSERT_TRUE(run.Run([&](Shell& shell) { saved = shell.exchange.savedScreen; }));

    ASSERT_TRUE(saved) << "no pop-up";
    std::string text;
    std::string attributes;
    for (size_t cell = 0; cell < kPageCells; ++cell) {
        text += static_cast<char>((*saved)[2 * cell]);
        attributes += static_cast<char>((*saved)[2 * cell + 1]);
    }
    const size_t at = text.find("SHADOW RED \x1A?");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(attributes.substr(at, 12),
              std::string("\x07\x07\x07\x07\x07\x07\x07\x04\x04\x04\x07\x07", 12));
    // The sign-on screen the child's text follows is in the shadow too.
    EXPECT_NE(text.find("<Ctrl><Ins>"), std::string::npos);
}

// The modes libvterm reports, as one text to compare.
std::string ReportedModes(VtermScreen& terminal) {
    std::string report;
    for (const char* mode : {"1", "6", "7", "69", "1000", "2004"}) {
        report += terminal.Ask(std::string("\x1b[?") + mode + "$p");
    }
    for (const char* setting : {"r", "s"}) {
        report += terminal.Ask(std::string("\x1bP$q") + setting + "\x1b\\");
    }
    return report;
}

// A control string left open would swallow the frame; margins would scroll its rows away and
// origin mode move them. The frame shows whole over each; after Esc the terminal shows the
// child's screen and takes the child's next output as it would have without the pop-up.
TEST(ResidentPopupTest, ThePageShowsWholeOverWhatTheChildLeftSetAndTheModesComeBack) {
    struct Row {
        const char* what;
        std::string printed;  // printf's format
        size_t size;          // the bytes it prints
    };
    const Row rows[] = {
        {"a DCS left open", "\\033P1;2|", 6},
        {"a scroll region", "\\033[5;15r", 7},
        {"a scroll region with origin mode", "\\033[5;15r\\033[?6h", 12},
        {"a scroll region of all rows but the last", "\\033[1;24r", 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ResidentOverChild run("stty -echo; printf 'text\\n" + row.printed +
                                  "'; read line; printf 'after\\033[15;1H\\nbelow\\n'; "
                                  "echo ANSWERED",
                              row.size + 6);
        std::vector<std::string> pageCells;
        std::vector<std::string> shownCells;
        ASSERT_TRUE(run.Run([&](Shell& shell) {
            // A page the child's screen does not hold: "ROW nn" on every row.
            const AdapterState adapter = run.GetPc().Video().State();
            for (int line = 0; line < kPageRows; ++line) {
                const std::string label = "ROW " + std::to_string(100 + line).substr(1);
                for (size_t i = 0; i < label.size(); ++i) {
                    const auto offset = static_cast<uint16_t>(2 * (line * kPageColumns + i));
                    shell.machine.memory.Write8(FarPtr{adapter.videoSegment, offset},
                                                static_cast<uint8_t>(label[i]));
                }
            }
            ResidentOverChild::Present(shell);
            const DisplaySnapshot display = SnapshotOf(run.GetPc());
            VtermScreen terminal;
            terminal.Feed(run.TerminalBytes());
            for (int cell = 0; cell < kPageCells; ++cell) {
                std::string glyph;
                AppendCp437Glyph(glyph, display.page[2 * cell]);
                pageCells.push_back(glyph);
                shownCells.push_back(terminal.Cell(cell / kPageColumns, cell % kPageColumns).text);
            }
        }));
        auto rowOf = [](const std::vector<std::string>& cells, int line) {
            std::string text;
            for (int column = 0; column < kPageColumns; ++column) {
                text += cells[static_cast<size_t>(line * kPageColumns + column)];
            }
            return text;
        };
        for (int line = 0; line < kPageRows; ++line) {
            ASSERT_TRUE(rowOf(pageCells, line).starts_with("ROW ")) << rowOf(pageCells, line);
            ASSERT_EQ(rowOf(shownCells, line), rowOf(pageCells, line)) << "row " << line;
        }

        // The child's output after the pop-up, as the terminal received it.
        const std::string all = run.TerminalBytes();
        const size_t after = all.rfind("after\x1b[15;1H");
        ASSERT_NE(after, std::string::npos);
        VtermScreen terminal;
        terminal.Feed(all);
        VtermScreen reference;
        reference.Feed(run.Before());
        reference.Feed(kEndControlStrings);
        reference.Feed(all.substr(after));
        for (int line = 0; line < kPageRows; ++line) {
            EXPECT_EQ(terminal.Text(line, 0, kPageColumns), reference.Text(line, 0, kPageColumns))
                << "row " << line;
        }
        EXPECT_EQ(terminal.Cursor().row, reference.Cursor().row);
        EXPECT_EQ(terminal.Cursor().col, reference.Cursor().col);
        EXPECT_EQ(ReportedModes(terminal), ReportedModes(reference));
    }
}

// Over a child on the normal screen of a terminal with an alternate screen, what the child
// writes while the pop-up is up is held for the terminal, and past 1 MiB the child is not read
// until Esc; then everything reaches the terminal, in order.
TEST(ResidentPopupTest, OutputHeldWhileThePopupIsUpStopsTheChildPastAMebibyte) {
    const std::filesystem::path go = std::filesystem::temp_directory_path() /
                                     ("kestrelon-popup-go-" + std::to_string(getpid()));
    std::filesystem::remove(go);
    constexpr size_t kWritten = 4 * 1024 * 1024;
    ResidentOverChild run(
        "stty -echo; printf 'ready'; (while [ ! -e " + go.string() +
            " ]; do sleep 0.02; done; head -c " + std::to_string(kWritten) +
            " /dev/zero | tr '\\0' x) & read line; wait; echo ANSWERED",
        5, AlternateScreenCodes{"\x1b[?1049h", "\x1b[?1049l"});
    size_t shownMeanwhile = 0;
    bool stopped = false;
    ASSERT_TRUE(run.Run([&](Shell& shell) {
        std::ofstream{go};
        // The child writes until its terminal is full and the host no longer reads it.
        int unread = 0;
        int sameFor = 0;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < limit && sameFor < 50) {
            shell.machine.Host()->WaitForEvent(shell.machine,
                                               shell.machine.Now() + std::chrono::milliseconds(10));
            int now = 0;
            ioctl(run.ChildMasterFd(), FIONREAD, &now);
            sameFor = now > 0 && now == unread ? sameFor + 1 : 0;
            unread = now;
        }
        stopped = sameFor >= 50;
        const std::string bytes = run.TerminalBytes();
        shownMeanwhile = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), 'x'));
    }));
    std::filesystem::remove(go);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(shownMeanwhile, 0u);
    const std::string all = run.TerminalBytes();
    const size_t first = all.find('x');
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(all.substr(first, kWritten), std::string(kWritten, 'x'));
}

}  // namespace
}  // namespace kestrelon
