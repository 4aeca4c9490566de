// The buffered terminal writer against a real pipe.
#include "host/terminal_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace kestrelon {
namespace {

// More than a pipe holds, on a non-blocking descriptor: the writer waits for room instead
// of dropping the rest, and the reader gets every byte in order.
TEST(TerminalOutput, WritesAFrameLargerThanThePipeWhole) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    std::string frame;
    for (int i = 0; i < 300'000; ++i) {
        frame += static_cast<char>('a' + i % 26);
    }
    std::string received;
    std::thread reader([&] {
        char buffer[8192];
        ssize_t count;
        while ((count = read(fds[0], buffer, sizeof buffer)) > 0) {
            received.append(buffer, static_cast<size_t>(count));
        }
    });
    TerminalOutput output(fds[1]);
    output.Append(frame.substr(0, 1000));
    output.Append(frame.substr(1000));
    const host::SysStatus result = output.Flush();
    EXPECT_TRUE(output.Empty());
    close(fds[1]);
    reader.join();
    close(fds[0]);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(received, frame);
}

// A queue larger than the pipe: what the pipe takes goes now, the rest stays for later writes,
// and the reader gets everything once, in order.
TEST(TerminalOutput, WritesWhatTheTerminalTakesAndKeepsTheRest) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    const int pipeSize = fcntl(fds[1], F_GETPIPE_SZ);
    std::string sent;
    std::string received;
    auto drain = [&] {
        char buffer[8192];
        ssize_t count;
        while ((count = read(fds[0], buffer, sizeof buffer)) > 0) {
            received.append(buffer, static_cast<size_t>(count));
        }
    };
    TerminalOutput output(fds[1]);
    for (int round = 0; round < 40; ++round) {
        std::string piece(static_cast<size_t>(pipeSize) / 3 + static_cast<size_t>(round), '\0');
        for (size_t i = 0; i < piece.size(); ++i) {
            piece[i] = static_cast<char>('a' + (sent.size() + i) % 26);
        }
        sent += piece;
        output.Append(piece);
        EXPECT_TRUE(output.WriteAvailable().ok());
        EXPECT_EQ(output.Pending() + received.size() + static_cast<size_t>([&] {
                      int queued = 0;
                      ioctl(fds[0], FIONREAD, &queued);
                      return queued;
                  }()),
                  sent.size());
        if (round % 3 == 2) {
            drain();  // the terminal takes some now and then
        }
    }
    // More than the pipe holds: part of it waits.
    const std::string last(2 * static_cast<size_t>(pipeSize), 'z');
    sent += last;
    output.Append(last);
    EXPECT_TRUE(output.WriteAvailable().ok());
    EXPECT_FALSE(output.Empty());
    std::thread reader([&] {
        fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) & ~O_NONBLOCK);
        char buffer[8192];
        ssize_t count;
        while ((count = read(fds[0], buffer, sizeof buffer)) > 0) {
            received.append(buffer, static_cast<size_t>(count));
        }
    });
    EXPECT_TRUE(output.Flush().ok());
    close(fds[1]);
    reader.join();
    close(fds[0]);
    EXPECT_TRUE(received == sent);
}

// The run's own descriptor for a terminal is non-blocking and leaves the shared one as it was;
// for what is not a terminal, the shared descriptor is used.
TEST(OwnTerminalDescriptor, IsNonBlockingOnlyForTheRun) {
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    {
        const OwnTerminalDescriptor own(slave);
        ASSERT_NE(own.Fd(), slave);
        EXPECT_NE(fcntl(own.Fd(), F_GETFL) & O_NONBLOCK, 0);
        EXPECT_EQ(fcntl(slave, F_GETFL) & O_NONBLOCK, 0);
        ASSERT_EQ(write(own.Fd(), "x", 1), 1);
        char byte = 0;
        ASSERT_EQ(read(master, &byte, 1), 1);
        EXPECT_EQ(byte, 'x');
    }
    close(master);
    close(slave);

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const OwnTerminalDescriptor notTerminal(fds[1]);
    EXPECT_EQ(notTerminal.Fd(), fds[1]);
    close(fds[0]);
    close(fds[1]);
}

TEST(TerminalOutput, ReportsATerminalThatIsGone) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    signal(SIGPIPE, SIG_IGN);
    TerminalOutput output(fds[1]);
    output.Append("frame");
    const host::SysStatus result = output.Flush();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), EPIPE);
    close(fds[1]);
}

}  // namespace
}  // namespace kestrelon
