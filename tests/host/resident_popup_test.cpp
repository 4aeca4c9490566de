// The resident run at a pop-up, over a real child in a pseudo-terminal: what the shell saves as
// the user's screen is the child's screen from the shadow (CP437 characters, a stand-in where
// CP437 has none, the nearest attributes), not the sign-on image video memory held before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "host/child_end_watch.h"
#include "host/pty_child.h"
#include "host/resident_host.h"
#include "platform/services/program_name.h"
#include "resident/startup.h"

namespace kestrelon {
namespace {

constexpr std::string_view kHotkey = "\x1b[2;5~";  // Ctrl+Ins under xterm

TEST(ResidentPopupTest, TheShellSavesTheChildsScreenAsTheUsersScreen) {
    winsize windowSize{kPageRows, kPageColumns, 0, 0};
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &windowSize), 0);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    termios settings{};
    ASSERT_EQ(tcgetattr(slave, &settings), 0);
    settings = RawSettings(settings);
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &settings), 0);
    auto drain = [master] {
        char buffer[65536];
        while (read(master, buffer, sizeof buffer) > 0) {
        }
    };

    TerminalOutput output(slave);
    PcConfig config;
    config.drives = DriveConfig{{{'C', "/"}}, "/", {}};
    Pc pc(config);
    Kestrelon kestrelon(pc.machine);
    [[maybe_unused]] const auto installed =
        pc.DosKernel().RunProgram(KestrelonProgram(kestrelon), kProgramFileName, "");
    ASSERT_TRUE(kestrelon.resident);
    // The keep-resident call arms the activation guard for 18 ticks: let them pass.
    pc.machine.EnableInterrupts();
    pc.machine.Advance(std::chrono::seconds(2));
    pc.machine.DeliverPendingInterrupts();

    ChildEndWatch childEnd;
    ChildOptions childOptions;
    // Red text, an arrow CP437 has (1Ah) and a euro sign it has not; then the child waits for
    // a key, so that the pop-up may come.
    childOptions.command = {"/bin/sh", "-c",
                            "printf 'SHADOW \\033[31mRED\\033[m \\342\\206\\222\\342\\202\\254'; "
                            "read line"};
    childOptions.size = TerminalSize{kPageColumns, kPageRows};
    auto spawned = PtyChild::Spawn(childOptions);
    ASSERT_TRUE(spawned.child) << spawned.error;
    const pid_t childPid = spawned.child->Pid();

    std::optional<TextScreen> saved;
    std::atomic<bool> poppedUp = false;
    kestrelon.resident->popupBody = [&](Shell& shell) {
        saved = shell.exchange.savedScreen;
        poppedUp = true;
        drain();
        kill(childPid, SIGHUP);  // ends the run once the pop-up is over
    };
    std::optional<KeyDecoder> decoder = KeyDecoder::Create("xterm-256color");
    ASSERT_TRUE(decoder);
    ResidentHost host(pc, ResidentStatus(*kestrelon.resident), output, *spawned.child,
                      std::move(*decoder), ColourSupport::Ansi16, childEnd,
                      ResidentTerminal{slave, slave, nullptr, TerminalSize{}, nullptr, std::nullopt});
    host.RegisterPrograms();
    host.ShowSignOn();
    drain();
    // The hotkey only once the child's text waits to be read, so that the pop-up finds it.
    const std::string_view childText = "SHADOW \033[31mRED\033[m \342\206\222\342\202\254";
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int waiting = 0;
    while (std::chrono::steady_clock::now() < limit &&
           (ioctl(spawned.child->MasterFd(), FIONREAD, &waiting) != 0 ||
            static_cast<size_t>(waiting) < childText.size())) {
        usleep(1000);
    }
    // A press may be refused (the child busy a moment, the activation guard): the hotkey again
    // until the pop-up comes, as a user presses it again; past the limit the child is ended,
    // so that the run ends and the test fails instead of waiting for ever.
    std::thread presser([&] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!poppedUp && std::chrono::steady_clock::now() < giveUp) {
            [[maybe_unused]] const ssize_t written = write(master, kHotkey.data(), kHotkey.size());
            for (int i = 0; i < 50 && !poppedUp; ++i) {
                usleep(10'000);
            }
        }
        if (!poppedUp) {
            kill(childPid, SIGHUP);
        }
    });
    host.RunBridge();
    presser.join();
    drain();
    close(master);
    close(slave);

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

}  // namespace
}  // namespace kestrelon
