#pragma once

// Work off the main thread. The main queue is RunLoop::main(); the global queue is a
// small pool of background threads whose tasks only post results back to main.

#include <functional>

namespace foundation {

class DispatchQueue {
public:
    static DispatchQueue& global();
    static void main(std::function<void()> task); // RunLoop::main().post

    void async(std::function<void()> task);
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
