#include "platform/foundation/DispatchQueue.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace foundation {

struct DispatchQueue::State {
    std::mutex mutex;
    std::condition_variable taskQueued;
    std::condition_variable allFinished;
    std::deque<std::function<void()>> tasks;
    std::size_t unfinished = 0; // queued or running
    bool stopping = false;
    std::vector<std::thread> workers;

    void work() {
        std::unique_lock lock(mutex);
        while (true) {
            taskQueued.wait(lock, [this] { return stopping || !tasks.empty(); });
            if (tasks.empty())
                return; // Stopping, and every queued task has run.
            auto task = std::move(tasks.front());
            tasks.pop_front();
            lock.unlock();
            task();
            task = nullptr; // Captures are released before drain() may return.
            lock.lock();
            if (--unfinished == 0)
                allFinished.notify_all();
        }
    }
};

DispatchQueue::DispatchQueue() : state_(new State) {
    unsigned count = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
    for (unsigned index = 0; index < count; ++index)
        state_->workers.emplace_back([state = state_] { state->work(); });
}

DispatchQueue::~DispatchQueue() {
    {
        std::lock_guard lock(state_->mutex);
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
        std::lock_guard lock(state_->mutex);
        state_->tasks.push_back(std::move(task));
        ++state_->unfinished;
    }
    state_->taskQueued.notify_one();
}

void DispatchQueue::drain() {
    std::unique_lock lock(state_->mutex);
    state_->allFinished.wait(lock, [this] { return state_->unfinished == 0; });
}

} // namespace foundation
