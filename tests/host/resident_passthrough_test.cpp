// The resident run's pass-through over a real child and a real terminal that reads slowly at
// first: the child's output queues while the terminal is full, the child waits while the queue
// is full, and every byte reaches the terminal once, in order and unchanged.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "host/bridge_program.h"
#include "host/child_end_watch.h"
#include "host/pty_child.h"
#include "host/resident_host.h"
#include "resident/startup.h"

namespace kestrelon {
namespace {

// Output of every kind a program writes, in pieces that fall across the reads at random
// places: lines of text, colours and cursor moves, UTF-8 (a wide character too), a prompt
// mark, a title, tabs, carriage returns without line feeds and a lone NUL.
std::string MixedOutput(size_t size) {
    static constexpr std::string_view kPieces[] = {
        "plain text of a line\r\n",
        "\x1b[1;31mred\x1b[m",
        "\x1b[38;2;10;20;30;48;5;200;1;3;4;5;7;9;38;5;1;48;2;1;2;3mlong colour\x1b[0m\r\n",
        "\x1b[12;40Hmoved",
        "caf\xC3\xA9 \xE2\x86\x92 \xE4\xB8\xAD\r\n",
        "\x1b]133;A\x07$ ",
        "\x1b]0;a title\x1b\\",
        "\tcolumns\tapart\r",
        std::string_view("nul\0here\r\n", 11),
        "\x1b[K\x1b[2J\x1b[H",
    };
    std::string out;
    uint32_t seed = 12345;
    while (out.size() < size) {
        seed = seed * 1103515245u + 12345u;
        out += kPieces[(seed >> 16) % std::size(kPieces)];
    }
    return out;
}

TEST(ResidentPassThroughTest, EveryByteReachesASlowTerminalInOrder) {
    const std::string written = MixedOutput(4 * 1024 * 1024);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("kestrelon-passthrough-" + std::to_string(getpid()) + ".out");
    std::ofstream(file, std::ios::binary) << written;

    winsize windowSize{kPageRows, kPageColumns, 0, 0};
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &windowSize), 0);
    termios settings{};
    ASSERT_EQ(tcgetattr(slave, &settings), 0);
    // No output processing on either terminal: the bytes are compared as the child wrote them.
    termios raw = RawSettings(settings);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);

    PcConfig config;
    config.drives = DriveConfig{{{'C', "/"}}, "/", {}};
    Pc pc(config);
    Kestrelon kestrelon(pc.machine);
    [[maybe_unused]] const auto installed =
        pc.DosKernel().RunProgram(KestrelonProgram(kestrelon), "KESTRELN.COM", "");
    ASSERT_TRUE(kestrelon.resident);

    ChildEndWatch childEnd;
    ChildOptions childOptions;
    childOptions.command = {"/bin/cat", file.string()};
    childOptions.size = TerminalSize{kPageColumns, kPageRows};
    childOptions.settings = raw;
    auto spawned = PtyChild::Spawn(childOptions);
    ASSERT_TRUE(spawned.ok()) << spawned.error();

    // The run's own non-blocking descriptor; the terminal sees its end only once it is
    // closed too.
    std::optional<OwnTerminalDescriptor> own(std::in_place, slave);
    ASSERT_NE(own->Fd(), slave);
    TerminalOutput output(own->Fd());
    std::optional<KeyDecoder> decoder = KeyDecoder::Create("xterm-256color");
    ASSERT_TRUE(decoder);
    ResidentHost host(pc, ResidentStatus(*kestrelon.resident), output, *spawned.value(),
                      std::move(*decoder), ColourSupport::Ansi16, childEnd,
                      ResidentTerminal{slave, slave, nullptr, TerminalSize{}, nullptr, std::nullopt, PopupKey{}});
    BridgeProgram bridge(pc, ResidentStatus(*kestrelon.resident), host, *spawned.value());
    bridge.RegisterPrograms();
    host.ShowSignOn();
    // The sign-on screen is not the child's.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    char buffer[65536];
    while (read(master, buffer, sizeof buffer) > 0) {
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) & ~O_NONBLOCK);

    std::string received;
    std::thread terminal([&] {
        // A terminal that takes nothing for a while, then small pieces slowly, then the rest.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (int piece = 0;; ++piece) {
            const size_t wanted = piece < 200 ? 512 : sizeof buffer;
            const ssize_t count = read(master, buffer, wanted);
            if (count <= 0) {
                return;  // EIO: the test has closed the terminal
            }
            received.append(buffer, static_cast<size_t>(count));
            if (piece < 200) {
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        }
    });
    bridge.Run();
    own.reset();
    close(slave);
    terminal.join();
    close(master);
    std::filesystem::remove(file);

    EXPECT_EQ(bridge.ExitStatus(), 0);
    ASSERT_EQ(received.size(), written.size());
    EXPECT_TRUE(received == written)
        << "the bytes differ from "
        << std::mismatch(written.begin(), written.end(), received.begin()).first - written.begin();
}

}  // namespace
}  // namespace kestrelon
