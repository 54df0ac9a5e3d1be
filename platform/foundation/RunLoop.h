#pragma once

// One run loop per process, on its main thread. It waits on descriptors, timers and
// the main queue; every UI call and every notification callback runs on it. Other
// threads only post() to it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace foundation {

class RunLoop {
    struct State;

public:
    using Task = std::function<void()>;
    using Id = std::uint64_t;

    // A timer of the loop, from addTimer: it fires until it is cancelled or destroyed (or,
    // for one that does not repeat, once). Replacing it cancels the old one. Cancelling a
    // timer that fired, or whose loop has gone, does nothing. Any thread.
    class Timer {
    public:
        Timer() = default;
        ~Timer();
        Timer(Timer&& other) noexcept;
        Timer& operator=(Timer&& other) noexcept;
        Timer(const Timer&) = delete;
        Timer& operator=(const Timer&) = delete;

        void cancel();
        // Whether it is still to fire; a timer that does not repeat is not, once its call began.
        bool isScheduled() const;

    private:
        friend class RunLoop;
        Timer(std::weak_ptr<State> loop, Id id) : loop_(std::move(loop)), id_(id) {}

        std::weak_ptr<State> loop_;
        Id id_ = 0;
    };

    // The process's main loop (created on first use; the first caller's thread is main).
    static RunLoop& main();

    // Thread-safe; tasks run in posting order on the loop's thread.
    void post(Task task);

    [[nodiscard]] Timer addTimer(std::chrono::milliseconds delay, Task task, bool repeats = false);

    // Calls handler(revents) on the loop whenever poll() reports one of events on fd.
    Id watchDescriptor(int fd, short events, std::function<void(short revents)> handler);
    void changeWatchedEvents(Id watch, short events);
    void unwatch(Id watch);

    // Called after every turn that ran at least one task, timer or descriptor handler.
    Id addTurnObserver(Task observer);
    void removeTurnObserver(Id observer);

    // Runs until stop(), which may be called from any thread.
    void run();
    void stop();
    // Runs tasks, due timers and ready descriptors until none is left (or timeout);
    // returns false when it stopped at the timeout. For tests.
    bool runUntilIdle(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Runs for the given time, or until condition() is true; returns condition().
    bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

    bool isCurrentThread() const;

    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

private:
    std::shared_ptr<State> state_;
};

} // namespace foundation
