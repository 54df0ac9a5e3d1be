#include "platform/foundation/RunLoop.h"

#include "platform/foundation/Assert.h"
#include "platform/foundation/MutexLocker.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <deque>
#include <map>
#include <optional>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace foundation {

namespace {

using Clock = std::chrono::steady_clock;

struct ScheduledTimer {
    Clock::time_point due;
    Clock::duration interval;
    bool repeats = false;
    // Shared so that a task may cancel its own timer while it runs.
    std::shared_ptr<RunLoop::Task> task;
};

struct Watch {
    int fd = -1;
    short events = 0;
    std::shared_ptr<std::function<void(short)>> handler;
};

// Milliseconds for poll(), rounded up so a timer is never woken for too early.
int pollTimeout(Clock::duration wait) {
    if (wait <= Clock::duration::zero())
        return 0;
    auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    return static_cast<int>(std::min<long long>(milliseconds, INT_MAX));
}

} // namespace

struct RunLoop::State {
    std::thread::id owner = std::this_thread::get_id();
    int wakeFd = -1;
    std::atomic<bool> stopRequested = false;

    mutable Mutex mutex;
    std::deque<Task> tasks VELMO_GUARDED_BY(mutex);
    std::map<Id, ScheduledTimer> timers VELMO_GUARDED_BY(mutex);
    std::set<std::pair<Clock::time_point, Id>> timerQueue VELMO_GUARDED_BY(mutex);
    std::map<Id, Watch> watches VELMO_GUARDED_BY(mutex);
    std::map<Id, std::shared_ptr<Task>> turnObservers VELMO_GUARDED_BY(mutex);
    Id nextId VELMO_GUARDED_BY(mutex) = 1;

    // Only another thread can find the loop asleep in poll(); on the loop's own thread
    // the next turn sees every change before it polls.
    void wake() const {
        if (std::this_thread::get_id() == owner)
            return;
        std::uint64_t one = 1;
        // A full counter already means a pending wake-up, so a failed write loses nothing.
        [[maybe_unused]] auto written = ::write(wakeFd, &one, sizeof one);
    }

    void drainWakeUps() const {
        std::uint64_t count = 0;
        [[maybe_unused]] auto bytes = ::read(wakeFd, &count, sizeof count);
    }

    void schedule(Id id, ScheduledTimer timer) VELMO_REQUIRES(mutex) {
        timerQueue.emplace(timer.due, id);
        timers.emplace(id, std::move(timer));
    }

    // How long the next poll may sleep: not at all with queued tasks, else until the
    // next timer, capped by the caller's limit (nullopt: no limit).
    Clock::duration waitLimit(std::optional<Clock::duration> limit) const {
        MutexLocker lock(mutex);
        if (!tasks.empty())
            return Clock::duration::zero();
        std::optional<Clock::duration> wait = limit;
        if (!timerQueue.empty()) {
            auto untilTimer = timerQueue.begin()->first - Clock::now();
            wait = wait ? std::min(*wait, untilTimer) : untilTimer;
        }
        return wait.value_or(Clock::duration::max());
    }

    bool runReadyDescriptors(Clock::duration wait);
    bool runDueTimers();
    bool runQueuedTasks();
    void notifyTurnObservers();
    bool turn(std::optional<Clock::duration> limit);
};

bool RunLoop::State::runReadyDescriptors(Clock::duration wait) {
    std::vector<pollfd> descriptors{{wakeFd, POLLIN, 0}};
    std::vector<Id> ids;
    {
        MutexLocker lock(mutex);
        for (const auto& [id, watch] : watches) {
            descriptors.push_back({watch.fd, watch.events, 0});
            ids.push_back(id);
        }
    }
    int timeout = wait == Clock::duration::max() ? -1 : pollTimeout(wait);
    int ready = ::poll(descriptors.data(), descriptors.size(), timeout);
    if (ready <= 0)
        return false; // Nothing ready, or interrupted by a signal: the next turn polls again.
    if (descriptors[0].revents != 0)
        drainWakeUps();
    bool didWork = false;
    for (std::size_t index = 1; index < descriptors.size(); ++index) {
        if (descriptors[index].revents == 0)
            continue;
        std::shared_ptr<std::function<void(short)>> handler;
        {
            // A handler that ran earlier in this turn may have removed this watch.
            MutexLocker lock(mutex);
            auto found = watches.find(ids[index - 1]);
            if (found == watches.end())
                continue;
            handler = found->second.handler;
        }
        (*handler)(descriptors[index].revents);
        didWork = true;
    }
    return didWork;
}

bool RunLoop::State::runDueTimers() {
    auto now = Clock::now();
    std::vector<Id> due;
    {
        MutexLocker lock(mutex);
        for (auto it = timerQueue.begin(); it != timerQueue.end() && it->first <= now; ++it)
            due.push_back(it->second);
    }
    bool didWork = false;
    for (Id id : due) {
        std::shared_ptr<Task> task;
        {
            // An earlier timer of this turn may have cancelled this one.
            MutexLocker lock(mutex);
            auto found = timers.find(id);
            if (found == timers.end())
                continue;
            ScheduledTimer timer = std::move(found->second);
            timers.erase(found);
            timerQueue.erase({timer.due, id});
            task = timer.task;
            if (timer.repeats) {
                // Counted from now, so a late loop does not fire a burst to catch up.
                timer.due = now + timer.interval;
                schedule(id, std::move(timer));
            }
        }
        (*task)();
        didWork = true;
    }
    return didWork;
}

bool RunLoop::State::runQueuedTasks() {
    std::deque<Task> batch;
    {
        MutexLocker lock(mutex);
        batch.swap(tasks);
    }
    // Tasks posted by these tasks wait for the next turn, so descriptors and timers
    // are never starved by a task that keeps posting.
    for (auto& task : batch)
        task();
    return !batch.empty();
}

void RunLoop::State::notifyTurnObservers() {
    std::vector<std::pair<Id, std::shared_ptr<Task>>> observers;
    {
        MutexLocker lock(mutex);
        observers.assign(turnObservers.begin(), turnObservers.end());
    }
    for (auto& [id, observer] : observers) {
        bool stillObserving;
        {
            MutexLocker lock(mutex);
            stillObserving = turnObservers.contains(id);
        }
        if (stillObserving)
            (*observer)();
    }
}

bool RunLoop::State::turn(std::optional<Clock::duration> limit) {
    bool didWork = runReadyDescriptors(waitLimit(limit));
    didWork = runDueTimers() || didWork;
    didWork = runQueuedTasks() || didWork;
    if (didWork)
        notifyTurnObservers();
    return didWork;
}

RunLoop::RunLoop() : state_(std::make_shared<State>()) {
    state_->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

RunLoop::~RunLoop() {
    ::close(state_->wakeFd);
}

RunLoop& RunLoop::main() {
    // Never destroyed: objects of other libraries may still post or unwatch while
    // static destructors run at exit.
    static RunLoop* loop = new RunLoop;
    return *loop;
}

void RunLoop::post(Task task) {
    {
        MutexLocker lock(state_->mutex);
        state_->tasks.push_back(std::move(task));
    }
    state_->wake();
}

RunLoop::Timer RunLoop::addTimer(std::chrono::milliseconds delay, Task task, bool repeats) {
    Id id;
    {
        MutexLocker lock(state_->mutex);
        id = state_->nextId++;
        auto interval = std::max<Clock::duration>(delay, std::chrono::milliseconds(repeats ? 1 : 0));
        state_->schedule(id, ScheduledTimer{Clock::now() + delay, interval, repeats,
                                            std::make_shared<Task>(std::move(task))});
    }
    state_->wake();
    return Timer(state_, id);
}

RunLoop::Timer::~Timer() {
    cancel();
}

RunLoop::Timer::Timer(Timer&& other) noexcept
    : loop_(std::move(other.loop_)), id_(std::exchange(other.id_, 0)) {}

RunLoop::Timer& RunLoop::Timer::operator=(Timer&& other) noexcept {
    if (this != &other) {
        cancel();
        loop_ = std::move(other.loop_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void RunLoop::Timer::cancel() {
    const std::shared_ptr<State> state = std::exchange(loop_, {}).lock();
    if (!state)
        return;
    MutexLocker lock(state->mutex);
    auto found = state->timers.find(id_);
    if (found == state->timers.end())
        return;
    state->timerQueue.erase({found->second.due, id_});
    state->timers.erase(found);
}

bool RunLoop::Timer::isScheduled() const {
    const std::shared_ptr<State> state = loop_.lock();
    if (!state)
        return false;
    MutexLocker lock(state->mutex);
    return state->timers.contains(id_);
}

RunLoop::Id RunLoop::watchDescriptor(int fd, short events, std::function<void(short revents)> handler) {
    Id id;
    {
        MutexLocker lock(state_->mutex);
        id = state_->nextId++;
        state_->watches.emplace(
            id, Watch{fd, events, std::make_shared<std::function<void(short)>>(std::move(handler))});
    }
    state_->wake();
    return id;
}

void RunLoop::changeWatchedEvents(Id watch, short events) {
    {
        MutexLocker lock(state_->mutex);
        auto found = state_->watches.find(watch);
        if (found == state_->watches.end() || found->second.events == events)
            return;
        found->second.events = events;
    }
    state_->wake();
}

void RunLoop::unwatch(Id watch) {
    MutexLocker lock(state_->mutex);
    state_->watches.erase(watch);
}

RunLoop::Id RunLoop::addTurnObserver(Task observer) {
    MutexLocker lock(state_->mutex);
    Id id = state_->nextId++;
    state_->turnObservers.emplace(id, std::make_shared<Task>(std::move(observer)));
    return id;
}

void RunLoop::removeTurnObserver(Id observer) {
    MutexLocker lock(state_->mutex);
    state_->turnObservers.erase(observer);
}

void RunLoop::run() {
    VELMO_ASSERT(isCurrentThread());
    // A stop() that came before run() ends it at once, so a stop from another
    // thread is never lost to a race with the start.
    while (!state_->stopRequested.exchange(false))
        state_->turn(std::nullopt);
}

void RunLoop::stop() {
    state_->stopRequested = true;
    state_->wake();
}

bool RunLoop::runUntilIdle(std::chrono::milliseconds timeout) {
    VELMO_ASSERT(isCurrentThread());
    auto deadline = Clock::now() + timeout;
    while (state_->turn(Clock::duration::zero())) {
        if (Clock::now() >= deadline)
            return false;
    }
    return true;
}

bool RunLoop::runUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    VELMO_ASSERT(isCurrentThread());
    auto deadline = Clock::now() + timeout;
    while (!condition()) {
        auto remaining = deadline - Clock::now();
        if (remaining <= Clock::duration::zero())
            return false;
        state_->turn(remaining);
    }
    return true;
}

bool RunLoop::isCurrentThread() const {
    return std::this_thread::get_id() == state_->owner;
}

} // namespace foundation
