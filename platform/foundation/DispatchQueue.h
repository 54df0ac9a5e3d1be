#pragma once

// Work off the main thread. The main queue is RunLoop::main(); the global queue is a
// small pool of background threads whose tasks only post results back to main.

#include <cstddef>
#include <functional>

namespace foundation {

class DispatchQueue {
public:
    static DispatchQueue& global();
    static void main(std::function<void()> task); // RunLoop::main().post

    void async(std::function<void()> task);
    // Runs work(0) to work(count - 1), each once, on the queue's threads and the calling
    // thread together, and returns when all have finished. The caller takes its share, so
    // it gets through even while every thread of the queue is busy.
    void apply(std::size_t count, const std::function<void(std::size_t)>& work);
    // Waits until every task queued so far has finished. For tests and shutdown.
    void drain();

    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;
    ~DispatchQueue();

private:
    DispatchQueue();
    struct State;
    State* state_;
};

} // namespace foundation
