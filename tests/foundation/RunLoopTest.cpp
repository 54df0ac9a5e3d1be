/*
 * Drives a poll-based run loop through posted tasks, timers, watched descriptors and turn
 * observers. Most tests turn a loop on their own thread, with runUntilIdle(), which returns true
 * once no work is ready and false if its time limit comes first, or with runUntil(), which turns
 * it until a condition holds or time runs out. One test uses run() instead, with a second thread
 * that posts and stops it. Handlers write to locals captured by reference, so a loop must not be
 * turned after those locals are gone.
 */
#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using foundation::RunLoop;
using namespace std::chrono_literals;
using testing::ElementsAre;

namespace {

TEST(RunLoopTasks, RunInPostingOrderAndLaterPostsWaitForTheNextTurn) {
    RunLoop loop;
    std::vector<std::string> order;
    int turnsObserved = 0;
    loop.addTurnObserver([&] { order.push_back("turn " + std::to_string(++turnsObserved)); });
    loop.post([&] {
        order.push_back("a");
        // Posted while the first turn is running, so it joins the next one: "b", already queued,
        // and the observer's "turn 1" both come before "c".
        loop.post([&] { order.push_back("c"); });
    });
    loop.post([&] { order.push_back("b"); });

    EXPECT_TRUE(loop.runUntilIdle());
    EXPECT_THAT(order, ElementsAre("a", "b", "turn 1", "c", "turn 2"));
}

TEST(RunLoopTasks, RunUntilIdleGivesUpOnATaskThatAlwaysPostsAgain) {
    RunLoop loop;
    // The task posts itself by reference to this variable, so the queue is never empty and only
    // the 50 ms limit ends the call.
    std::function<void()> again = [&] { loop.post(again); };
    loop.post(again);
    EXPECT_FALSE(loop.runUntilIdle(50ms));
}

TEST(RunLoopTasks, ATaskThatAlwaysPostsAgainDoesNotStarveTimersOrDescriptors) {
    RunLoop loop;
    std::function<void()> again = [&] { loop.post(again); };
    loop.post(again);
    bool timerFired = false;
    // The handle has to be kept in a variable, since destroying it cancels the timer.
    const auto timer = loop.addTimer(5ms, [&] { timerFired = true; });
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // The byte is in the pipe before the watch begins, so the descriptor is ready from the first
    // poll.
    ASSERT_EQ(::write(pipeFds[1], "x", 1), 1);
    bool descriptorReady = false;
    loop.watchDescriptor(pipeFds[0], POLLIN, [&](short) { descriptorReady = true; });

    EXPECT_TRUE(loop.runUntil([&] { return timerFired && descriptorReady; }, 2s));
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

TEST(RunLoopTimers, FireInDueOrderAndCancelledDestroyedOrReplacedOnesNever) {
    RunLoop loop;
    std::vector<int> fired;
    // Added out of due order on purpose: 30 ms goes in before 10 ms, so the result shows sorting
    // by time, not by insertion.
    const auto thirty = loop.addTimer(30ms, [&] { fired.push_back(30); });
    const auto ten = loop.addTimer(10ms, [&] { fired.push_back(10); });
    auto cancelled = loop.addTimer(15ms, [&] { fired.push_back(15); });
    cancelled.cancel();
    {
        // The handle dies at the end of this block, long before 12 ms have passed, and takes its
        // timer with it.
        const auto goneBeforeItFalls = loop.addTimer(12ms, [&] { fired.push_back(12); });
    }
    auto replaced = loop.addTimer(18ms, [&] { fired.push_back(18); });
    // Assigning over a handle cancels the timer it held, so 18 must not appear and 20 must.
    replaced = loop.addTimer(20ms, [&] { fired.push_back(20); });
    // A moved timer is the same timer: it fires once, and its old handle cancels nothing.
    auto moved = std::move(replaced);
    replaced.cancel();
    EXPECT_FALSE(cancelled.isScheduled());
    EXPECT_TRUE(moved.isScheduled());

    EXPECT_TRUE(loop.runUntil([&] { return fired.size() == 3; }, 2s));
    // The condition never holds, so this turns the loop for a further 30 ms and gives a second
    // firing, or a timer that should be gone, time to show up.
    loop.runUntil([] { return false; }, 30ms);
    EXPECT_THAT(fired, ElementsAre(10, 20, 30));
    EXPECT_FALSE(moved.isScheduled());
}

TEST(RunLoopTimers, OneThatOutlivesItsLoopCancelsNothing) {
    RunLoop::Timer timer;
    {
        RunLoop loop;
        timer = loop.addTimer(1h, [] {});
        EXPECT_TRUE(timer.isScheduled());
    }
    EXPECT_FALSE(timer.isScheduled());
    // The loop is already destroyed here, so the call must do nothing and not reach back into it.
    timer.cancel();
}

TEST(RunLoopTimers, ARepeatingTimerRepeatsUntilItCancelsItself) {
    RunLoop loop;
    int count = 0;
    // Declared apart from the assignment because the callback refers to the handle in order to
    // cancel it from inside its own run.
    RunLoop::Timer timer;
    timer = loop.addTimer(
        1ms,
        [&] {
            if (++count == 3)
                timer.cancel();
        },
        true);

    EXPECT_TRUE(loop.runUntil([&] { return count == 3; }, 2s));
    // At a period of 1 ms, these 20 ms leave room for many more firings if the cancel had not
    // taken hold.
    loop.runUntil([] { return false; }, 20ms);
    EXPECT_EQ(count, 3);
}

TEST(RunLoopTimers, AreNotFiredBeforeTheirTime) {
    RunLoop loop;
    auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point firedAt;
    const auto timer = loop.addTimer(40ms, [&] { firedAt = std::chrono::steady_clock::now(); });
    EXPECT_TRUE(loop.runUntilIdle()); // Nothing is due yet.
    // A default time point stands for "not fired yet", here and in the condition below.
    EXPECT_EQ(firedAt, std::chrono::steady_clock::time_point{});

    EXPECT_TRUE(loop.runUntil([&] { return firedAt != std::chrono::steady_clock::time_point{}; }, 2s));
    // The start was taken before the timer was added, so the measured gap can only be longer than
    // the timer's own wait and needs no tolerance.
    EXPECT_GE(firedAt - start, 40ms);
}

// Whether the thread sleeps in the kernel, as its /proc stat says: for a loop with nothing to do, in poll().
bool isAsleep(pid_t thread) {
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The line has the form "pid (name) state ...", and the name may itself contain a parenthesis.
    // Searching from the end copes with that: in "12 (a) b) S 1" the last ") " is the one before
    // S, and the state is two characters on. An unreadable file gives an empty line and so false.
    const auto nameEnd = line.rfind(") ");
    return nameEnd != std::string::npos && line.size() > nameEnd + 2 && line[nameEnd + 2] == 'S';
}

TEST(RunLoopThreads, PostFromAnotherThreadWakesTheLoopAsleepInPollAndStopEndsRun) {
    RunLoop loop;
    const pid_t loopThread = ::gettid();
    std::atomic<bool> running = false;
    // Tells the poster that run() has begun. Sleep alone would not prove it, as this thread might
    // block somewhere else first.
    loop.post([&] { running = true; });
    std::vector<int> received;
    std::thread poster([&] {
        // The loop has run its one task and sleeps without a time limit: only the wake-up reaches it now.
        while (!running || !isAsleep(loopThread))
            std::this_thread::yield();
        for (int index = 0; index < 100; ++index)
            loop.post([&received, index] { received.push_back(index); });
        loop.post([&] { EXPECT_TRUE(loop.isCurrentThread()); });
        loop.stop();
    });
    loop.run();
    poster.join();
    // run() may return with tasks still queued. They run here, after the join, when no more can be
    // posted.
    loop.runUntilIdle();

    ASSERT_EQ(received.size(), 100u);
    for (int index = 0; index < 100; ++index)
        EXPECT_EQ(received[index], index);
}

TEST(RunLoopThreads, OnlyTheCreatingThreadIsCurrent) {
    RunLoop loop;
    EXPECT_TRUE(loop.isCurrentThread());
    // Starts as true so that the test passes only if the other thread really wrote false.
    bool otherIsCurrent = true;
    std::thread([&] { otherIsCurrent = loop.isCurrentThread(); }).join();
    EXPECT_FALSE(otherIsCurrent);
}

// Gives each test a loop and a non-blocking pipe. TearDown() closes both ends while loop_ still
// exists and may still watch them, so the loop must not be turned after that.
class RunLoopDescriptors : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::pipe2(fds_, O_NONBLOCK), 0); }
    void TearDown() override {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    int readEnd() const { return fds_[0]; }
    int writeEnd() const { return fds_[1]; }

    RunLoop loop_;

private:
    int fds_[2] = {-1, -1};
};

TEST_F(RunLoopDescriptors, HandlerRunsWhenReadableWithTheReadyEvents) {
    std::vector<short> seen;
    loop_.watchDescriptor(readEnd(), POLLIN, [&](short revents) {
        char byte;
        // Empties the pipe, because poll() reports a descriptor again for as long as bytes are
        // left. The pipe is non-blocking, so the read after the last byte fails and ends the loop
        // instead of hanging.
        while (::read(readEnd(), &byte, 1) == 1) {
        }
        seen.push_back(revents);
    });
    EXPECT_TRUE(loop_.runUntilIdle());
    EXPECT_TRUE(seen.empty());

    std::thread([&] { ASSERT_EQ(::write(writeEnd(), "ab", 2), 2); }).join();
    EXPECT_TRUE(loop_.runUntil([&] { return !seen.empty(); }, 2s));
    EXPECT_THAT(seen, ElementsAre(POLLIN));
}

TEST_F(RunLoopDescriptors, ChangedEventsAndUnwatchTakeEffect) {
    int writable = 0;
    // The write end of an empty pipe is writable at once, yet with no events asked for that must
    // not be reported. The handler tests the bit because poll() can deliver error and hang-up
    // events unasked.
    auto watch = loop_.watchDescriptor(writeEnd(), 0, [&](short revents) {
        if (revents & POLLOUT)
            ++writable;
    });
    EXPECT_TRUE(loop_.runUntilIdle());
    EXPECT_EQ(writable, 0);

    loop_.changeWatchedEvents(watch, POLLOUT);
    loop_.runUntil([&] { return writable > 0; }, 2s);
    // Exactly one, because runUntil() stops as soon as the count rises. The pipe stays writable,
    // so another turn before unwatch() would count again.
    EXPECT_EQ(writable, 1);

    loop_.unwatch(watch);
    EXPECT_TRUE(loop_.runUntilIdle());
    EXPECT_EQ(writable, 1);
}

TEST_F(RunLoopDescriptors, AHandlerMayUnwatchItself) {
    int calls = 0;
    // Declared first because the handler reads it by reference. It is set in time, since handlers
    // run only when the loop is turned.
    RunLoop::Id watch = 0;
    watch = loop_.watchDescriptor(writeEnd(), POLLOUT, [&](short) {
        ++calls;
        loop_.unwatch(watch);
    });
    EXPECT_TRUE(loop_.runUntilIdle());
    EXPECT_EQ(calls, 1);
}

TEST(RunLoopTurnObservers, RunOnlyAfterTurnsThatDidWorkAndStopWhenRemoved) {
    RunLoop loop;
    int observed = 0;
    auto observer = loop.addTurnObserver([&] { ++observed; });
    EXPECT_TRUE(loop.runUntilIdle());
    EXPECT_EQ(observed, 0);

    loop.post([] {});
    EXPECT_TRUE(loop.runUntilIdle());
    EXPECT_EQ(observed, 1);

    loop.removeTurnObserver(observer);
    loop.post([] {});
    EXPECT_TRUE(loop.runUntilIdle());
    EXPECT_EQ(observed, 1);
}

} // namespace
