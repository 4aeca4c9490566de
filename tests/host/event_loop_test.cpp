// The event loop: a turn runs the handler of each ready descriptor in order, sleeps no longer
// than the nearest timer or deadline, fires a due timer without sleeping, and runs nothing
// more once a handler has seen the terminal's end.
#include "host/event_loop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

namespace kestrelon {
namespace {

using std::chrono::milliseconds;

class EventLoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(pipe2(first_, O_NONBLOCK | O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(second_, O_NONBLOCK | O_CLOEXEC), 0);
        PcConfig config;
        config.drives = DriveConfig{{{'C', "/"}}, "/", {}};
        pc_ = std::make_unique<Pc>(config);
        loop_ = std::make_unique<EventLoop>(*pc_, nullptr);
    }
    void TearDown() override {
        for (const int fd : {first_[0], first_[1], second_[0], second_[1]}) {
            close(fd);
        }
    }

    // Each pipe's read end, with a handler that notes its name.
    void WatchBoth() {
        for (const auto& [fd, name] : {std::pair{first_[0], 'a'}, std::pair{second_[0], 'b'}}) {
            loop_->Watch([fd] { return EventLoop::Interest{fd, POLLIN}; },
                         [this, name](short revents) {
                             EXPECT_NE(revents & POLLIN, 0);
                             ran_ += name;
                         });
        }
    }

    Nanoseconds In(milliseconds delay) { return loop_->Clock().Now() + delay; }
    std::chrono::steady_clock::duration Timed(EventLoop::Woke expected,
                                              std::optional<Nanoseconds> deadline) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(loop_->Turn(pc_->machine, deadline), expected);
        return std::chrono::steady_clock::now() - start;
    }

    int first_[2] = {-1, -1};
    int second_[2] = {-1, -1};
    std::unique_ptr<Pc> pc_;
    std::unique_ptr<EventLoop> loop_;
    std::string ran_;
};

TEST_F(EventLoopTest, ReadyDescriptorsRunTheirHandlersInOrder) {
    WatchBoth();
    ASSERT_EQ(write(second_[1], "x", 1), 1);
    ASSERT_EQ(write(first_[1], "x", 1), 1);
    Timed(EventLoop::Woke::Ready, std::nullopt);
    EXPECT_EQ(ran_, "ab");
}

TEST_F(EventLoopTest, TheSleepEndsAtTheNearestTimerOrDeadline) {
    WatchBoth();
    int fired = 0;
    std::optional<Nanoseconds> due = In(milliseconds(30));
    loop_->AddTimer([&due] { return due; }, [&] {
        ++fired;
        due.reset();
    });
    // A timer without a handler only wakes the loop.
    const std::optional<Nanoseconds> wake = In(milliseconds(10));
    loop_->AddTimer([wake] { return wake; });

    const auto first = Timed(EventLoop::Woke::TimedOut, In(milliseconds(5000)));
    EXPECT_GE(first, milliseconds(10));
    EXPECT_LT(first, milliseconds(1000));
    EXPECT_EQ(fired, 0);
    // The handlerless timer stays due, so the next turn sleeps no more (no descriptor ready),
    // and the handled one fires once its time has come, after the sleep or before the next.
    while (fired == 0) {
        const EventLoop::Woke woke = loop_->Turn(pc_->machine, In(milliseconds(5000)));
        EXPECT_NE(woke, EventLoop::Woke::Ready);
    }
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(ran_, "");
}

TEST_F(EventLoopTest, ADueTimerFiresWithoutSleeping) {
    WatchBoth();
    bool fired = false;
    loop_->AddTimer([this] { return std::optional(loop_->Clock().Now()); },
                    [&fired] { fired = true; });
    ASSERT_EQ(write(first_[1], "x", 1), 1);
    Timed(EventLoop::Woke::Fired, std::nullopt);
    EXPECT_TRUE(fired);
    EXPECT_EQ(ran_, "");  // the descriptor waits for the next turn
}

TEST_F(EventLoopTest, NothingRunsOnceTheTerminalHasEnded) {
    loop_->Watch([this] { return EventLoop::Interest{first_[0], POLLIN}; },
                 [this](short) {
                     ran_ += 'a';
                     loop_->EndTerminal(TerminalEnd{EIO});
                     loop_->EndTerminal(TerminalEnd{0});  // the first end is the one kept
                 });
    loop_->Watch([this] { return EventLoop::Interest{second_[0], POLLIN}; },
                 [this](short) { ran_ += 'b'; });
    ASSERT_EQ(write(first_[1], "x", 1), 1);
    ASSERT_EQ(write(second_[1], "x", 1), 1);
    Timed(EventLoop::Woke::Ready, std::nullopt);
    EXPECT_EQ(ran_, "a");
    ASSERT_TRUE(loop_->TerminalEnded());
    EXPECT_EQ(loop_->TerminalEnded()->error, EIO);
}

}  // namespace
}  // namespace kestrelon
