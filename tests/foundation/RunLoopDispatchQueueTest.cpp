/*
 * Checks the process-wide global queue against the main run loop. Tasks record the thread they ran
 * on, drain() is the barrier after which the locals they captured by reference may be read, and
 * results sent back to main stay queued until the test turns the main loop itself. The queue
 * outlives each test, so a test must drain it before those locals go out of scope.
 */
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using foundation::DispatchQueue;
using foundation::RunLoop;
using namespace std::chrono_literals;

namespace {

TEST(DispatchQueueGlobal, RunsTasksOffTheMainThreadAndDrainWaitsForAll) {
    RunLoop::main(); // This thread is main.
    std::atomic<int> finished = 0;
    std::atomic<bool> ranOnMain = false;
    std::mutex mutex;
    std::set<std::thread::id> threads;
    for (int index = 0; index < 64; ++index) {
        DispatchQueue::global().async([&] {
            // The pause keeps a worker busy while others pick up tasks. Without it one thread
            // could run all 64, and the check for more than one thread would fail.
            std::this_thread::sleep_for(1ms);
            ranOnMain = ranOnMain || RunLoop::main().isCurrentThread();
            {
                std::lock_guard lock(mutex);
                threads.insert(std::this_thread::get_id());
            }
            ++finished;
        });
    }
    DispatchQueue::global().drain();

    EXPECT_EQ(finished, 64);
    EXPECT_FALSE(ranOnMain);
    EXPECT_GT(threads.size(), 1u);
}

TEST(DispatchQueueGlobal, ResultsComeBackThroughTheMainQueueInOrder) {
    RunLoop::main(); // This thread is main, not the worker that posts first.
    std::vector<int> results;
    DispatchQueue::global().async([&] {
        for (int index = 0; index < 10; ++index)
            DispatchQueue::main([&results, index] {
                EXPECT_TRUE(RunLoop::main().isCurrentThread());
                results.push_back(index);
            });
    });
    DispatchQueue::global().drain();
    EXPECT_TRUE(results.empty()); // Nothing runs on main until its loop turns.

    EXPECT_TRUE(RunLoop::main().runUntilIdle());
    EXPECT_EQ(results, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// apply() runs every iteration once, on more than one thread, and returns only when all are
// done; with every thread of the queue held up, the caller gets through them alone.
TEST(DispatchQueueGlobal, ApplyRunsEachIterationOnceAndTheCallerTakesItsShare) {
    constexpr std::size_t count = 200;
    std::vector<std::atomic<int>> runs(count);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    DispatchQueue::global().apply(count, [&](std::size_t index) {
        std::this_thread::sleep_for(100us);
        {
            std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
        }
        ++runs[index];
    });
    for (std::size_t index = 0; index < count; ++index)
        EXPECT_EQ(runs[index], 1) << index;
    EXPECT_GT(threads.size(), 1u);

    std::mutex heldMutex;
    std::condition_variable released;
    bool held = true;
    // These eight tasks block to occupy the workers, so the caller has to do all 200 iterations
    // itself. If apply() waited for a worker to join in, it would hang, because held is cleared
    // only after it returns.
    for (int worker = 0; worker < 8; ++worker) {
        DispatchQueue::global().async([&] {
            std::unique_lock lock(heldMutex);
            released.wait(lock, [&] { return !held; });
        });
    }
    std::atomic<std::size_t> done = 0;
    DispatchQueue::global().apply(count, [&](std::size_t) { ++done; });
    EXPECT_EQ(done, count);
    {
        // The flag changes under the mutex the waiters test it with. Otherwise a worker could see
        // it still set, miss the notification and sleep on, and drain() would not return.
        std::lock_guard lock(heldMutex);
        held = false;
    }
    released.notify_all();
    DispatchQueue::global().drain();
    DispatchQueue::global().apply(0, [](std::size_t) { FAIL() << "no iteration to run"; });
}

} // namespace
