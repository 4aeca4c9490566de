// The buffered terminal writer against a real pipe.
#include "host/terminal_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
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
    const WriteResult result = output.Flush();
    EXPECT_TRUE(output.Empty());
    close(fds[1]);
    reader.join();
    close(fds[0]);
    EXPECT_EQ(result.status, WriteStatus::Written);
    EXPECT_EQ(received, frame);
}

TEST(TerminalOutput, ReportsATerminalThatIsGone) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    signal(SIGPIPE, SIG_IGN);
    TerminalOutput output(fds[1]);
    output.Append("frame");
    const WriteResult result = output.Flush();
    EXPECT_EQ(result.status, WriteStatus::Failed);
    EXPECT_EQ(result.error, EPIPE);
    close(fds[1]);
}

}  // namespace
}  // namespace kestrelon
