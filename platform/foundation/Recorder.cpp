#include "platform/foundation/Recorder.h"

#include <algorithm>

namespace foundation {

Recorder& Recorder::shared() {
    // Never destroyed: services of other libraries may record while static destructors run.
    static Recorder* recorder = new Recorder;
    return *recorder;
}

void Recorder::record(std::string kind, std::string name, Dictionary details) {
    std::vector<Listener> listeners;
    RecordedEvent event{0, std::move(kind), std::move(name), details.deepCopy()};
    {
        std::lock_guard lock(mutex_);
        event.sequence = nextSequence_++;
        if (events_.size() < capacity) {
            events_.push_back(event);
        } else {
            events_[oldest_] = event;
            oldest_ = (oldest_ + 1) % capacity;
        }
        for (const auto& [id, listener] : listeners_)
            listeners.push_back(listener);
    }
    for (const auto& listener : listeners)
        listener(event);
}

std::vector<RecordedEvent> Recorder::events() const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedEvent> ordered(events_.begin() + static_cast<std::ptrdiff_t>(oldest_), events_.end());
    ordered.insert(ordered.end(), events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(oldest_));
    return ordered;
}

std::vector<RecordedEvent> Recorder::eventsOfKind(std::string_view kind) const {
    auto matching = events();
    std::erase_if(matching, [kind](const RecordedEvent& event) { return event.kind != kind; });
    return matching;
}

void Recorder::clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
    oldest_ = 0;
}

int Recorder::addListener(Listener listener) {
    std::lock_guard lock(mutex_);
    int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Recorder::removeListener(int listener) {
    std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [listener](const auto& entry) { return entry.first == listener; });
}

} // namespace foundation
