/*
 * Runs queued tasks on two to four worker threads. async() appends a task and counts it as
 * unfinished; a worker takes it from the front, runs it and counts it off, and drain() waits for
 * that count to reach zero. apply() is built on async(): its helpers and the caller draw indices
 * from one shared counter. The destructor lets the workers empty the queue before it joins them.
 */
#include "platform/foundation/DispatchQueue.h"

#include "platform/foundation/MutexLocker.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

namespace foundation {

struct DispatchQueue::State {
    Mutex mutex;
    std::condition_variable taskQueued;
    std::condition_variable allFinished;
    std::deque<std::function<void()>> tasks VELMO_GUARDED_BY(mutex);
    std::size_t unfinished VELMO_GUARDED_BY(mutex) = 0; // queued or running
    bool stopping VELMO_GUARDED_BY(mutex) = false;
    std::vector<std::thread> workers;

    void work() {
        MutexLocker lock(mutex);
        while (true) {
            while (!stopping && tasks.empty())
                taskQueued.wait(lock.native());
            if (tasks.empty())
                return; // Stopping, and every queued task has run.
            auto task = std::move(tasks.front());
            tasks.pop_front();
            // The task runs unlocked, so it may call async() itself and other workers can go on.
            // It must not call drain(), which would wait for the very task that is calling it.
            lock.unlock();
            task();
            task = nullptr; // Captures are released before drain() may return.
            lock.lock();
            if (--unfinished == 0)
                allFinished.notify_all();
        }
    }
};

namespace {

// The iterations of one apply(), shared by the threads that help with it. A helper that
// starts after the last one was taken finds none left and never touches `work`.
class SharedIterations {
public:
    SharedIterations(std::size_t count, const std::function<void(std::size_t)>& work)
        : count_(count), work_(work) {}

    // Runs iterations until none is left to take.
    void takePart() {
        // Each index goes to one thread. With a count of 3, the takers get 0, 1 and 2, and whoever
        // draws 3 or more leaves.
        for (std::size_t index; (index = next_.fetch_add(1)) < count_;) {
            work_(index);
            MutexLocker lock(mutex_);
            if (++finished_ == count_)
                allFinished_.notify_all();
        }
    }

    void waitUntilAllFinished() {
        MutexLocker lock(mutex_);
        while (finished_ != count_)
            allFinished_.wait(lock.native());
    }

private:
    const std::size_t count_;
    // Refers to the function given to apply(), which stays alive long enough because apply()
    // returns only after the last iteration has finished.
    const std::function<void(std::size_t)>& work_;
    std::atomic<std::size_t> next_ = 0;
    Mutex mutex_;
    std::condition_variable allFinished_;
    std::size_t finished_ VELMO_GUARDED_BY(mutex_) = 0;
};

} // namespace

DispatchQueue::DispatchQueue() : state_(new State) {
    // The hardware count may be reported as 0, which becomes 2 here.
    unsigned count = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
    for (unsigned index = 0; index < count; ++index)
        state_->workers.emplace_back([state = state_] { state->work(); });
}

DispatchQueue::~DispatchQueue() {
    {
        MutexLocker lock(state_->mutex);
        // Set under the mutex, so a worker cannot miss it between testing the flag and starting to
        // wait.
        state_->stopping = true;
    }
    state_->taskQueued.notify_all();
    for (auto& worker : state_->workers)
        worker.join();
    delete state_;
}

DispatchQueue& DispatchQueue::global() {
    static DispatchQueue queue;
    return queue;
}

void DispatchQueue::main(std::function<void()> task) {
    RunLoop::main().post(std::move(task));
}

void DispatchQueue::async(std::function<void()> task) {
    {
        MutexLocker lock(state_->mutex);
        state_->tasks.push_back(std::move(task));
        ++state_->unfinished;
    }
    state_->taskQueued.notify_one();
}

void DispatchQueue::apply(std::size_t count, const std::function<void(std::size_t)>& work) {
    if (count == 0)
        return;
    // Shared ownership, because a helper still queued when apply() returns looks at the counter
    // later.
    auto iterations = std::make_shared<SharedIterations>(count, work);
    // The caller is one of the threads, so a count of 3 asks for at most 2 helpers.
    std::size_t helpers = std::min(count - 1, state_->workers.size());
    for (std::size_t helper = 0; helper < helpers; ++helper)
        async([iterations] { iterations->takePart(); });
    iterations->takePart();
    iterations->waitUntilAllFinished();
}

void DispatchQueue::drain() {
    MutexLocker lock(state_->mutex);
    while (state_->unfinished != 0)
        state_->allFinished.wait(lock.native());
}

} // namespace foundation
