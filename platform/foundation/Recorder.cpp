/*
 * Keeps a bounded log of events in memory and passes each new one to the registered listeners. The
 * recording thread copies and stamps the event, takes the mutex to number it and store it in a
 * ring, and calls the listeners after letting the mutex go. Large details are thinned out
 * separately: a queue of their places in the ring lets the oldest be swapped for a short note.
 */
#include "platform/foundation/Recorder.h"

#include "platform/foundation/MutexLocker.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <unistd.h>
#include <utility>

namespace foundation {

namespace {

// Stops adding once `enough` is reached, so a huge tree is not walked to its end. Each element's
// limit is what is still missing; the check before it keeps the subtraction from wrapping. Data
// counts four characters per three whole bytes: 12288 bytes give 16384, just enough to be large.
std::size_t bytesAtLeast(const Value& value, std::size_t enough) {
    if (const std::string* text = value.asString())
        return text->size();
    if (const Data* data = value.asData())
        return data->bytes.size() / 3 * 4;
    std::size_t bytes = 1;
    if (const Array* array = value.arrayIfAny()) {
        for (const Value& element : array->contents()) {
            if (bytes >= enough)
                break;
            bytes += bytesAtLeast(element, enough - bytes);
        }
    } else if (const Dictionary* dictionary = value.dictionaryIfAny()) {
        for (const auto& [key, element] : dictionary->contents()) {
            if (bytes >= enough)
                break;
            bytes += key.size() + bytesAtLeast(element, enough - bytes);
        }
    }
    return bytes;
}

Dictionary noteInsteadOfLargeDetails() {
    return Dictionary{{"elided", "over " + std::to_string(Recorder::largeDetailsBytes) +
                                     " bytes of details, no longer kept"}};
}

} // namespace

std::size_t Recorder::detailsBytesAtLeast(const Dictionary& details, std::size_t enough) {
    return bytesAtLeast(Value(details), enough);
}

Recorder& Recorder::shared() {
    // Never destroyed: services of other libraries may record while static destructors run.
    static Recorder* recorder = new Recorder;
    return *recorder;
}

std::int64_t Recorder::wallClockMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t Recorder::monotonicClockMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void Recorder::setProcessName(std::string name) {
    MutexLocker lock(mutex_);
    processName_ = std::move(name);
}

void Recorder::record(std::string kind, std::string name, Dictionary details) {
    std::vector<Listener> listeners;
    RecordedEvent event;
    event.kind = std::move(kind);
    event.name = std::move(name);
    event.details = details.deepCopy();
    event.wallMilliseconds = wallClockMilliseconds();
    event.monotonicMilliseconds = monotonicClockMilliseconds();
    event.pid = static_cast<int>(::getpid());
    // Measured before locking, so that walking the details holds up no other thread.
    const bool large = detailsBytesAtLeast(event.details, largeDetailsBytes) >= largeDetailsBytes;
    // Freed once the lock is let go.
    Dictionary letGo;
    {
        MutexLocker lock(mutex_);
        // Numbered under the lock that also stores the event, so ring order and sequence order
        // agree; the times were taken earlier and may differ slightly in order between threads.
        event.sequence = nextSequence_++;
        event.process = processName_.empty() ? program_invocation_short_name : processName_;
        // Taken before the push changes the size: a growing ring appends, a full one overwrites
        // its oldest slot.
        std::size_t index = events_.size() < capacity ? events_.size() : oldest_;
        if (events_.size() < capacity) {
            events_.push_back(event);
        } else {
            events_[oldest_] = event;
            oldest_ = (oldest_ + 1) % capacity;
        }
        if (large)
            letGo = keepLargeDetails({event.sequence, index});
        // Copied so that a listener may call back into the recorder without meeting the held
        // mutex. One removed after this copy still hears this event.
        for (const auto& [id, listener] : listeners_)
            listeners.push_back(listener);
    }
    for (const auto& listener : listeners)
        listener(event);
}

Dictionary Recorder::keepLargeDetails(Place place) {
    largeEvents_.push_back(place);
    if (largeEvents_.size() <= largeEventsKept)
        return {};
    Place oldest = largeEvents_.front();
    largeEvents_.pop_front();
    // The ring may have dropped the event already.
    RecordedEvent& event = events_[oldest.index];
    // A reused slot carries a later sequence number, and its details must stay.
    if (event.sequence != oldest.sequence)
        return {};
    return std::exchange(event.details, noteInsteadOfLargeDetails());
}

std::vector<RecordedEvent> Recorder::events() const {
    MutexLocker lock(mutex_);
    // Until the ring is full, oldest_ is 0 and the second part is empty. With oldest_ at 3, slots
    // 3 to the end come first, then 0 to 2.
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
    MutexLocker lock(mutex_);
    events_.clear();
    oldest_ = 0;
    // Left in place, these would index into the emptied ring. Sequence numbers are not reset and
    // keep rising across a clear.
    largeEvents_.clear();
}

int Recorder::addListener(Listener listener) {
    MutexLocker lock(mutex_);
    int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Recorder::removeListener(int listener) {
    MutexLocker lock(mutex_);
    std::erase_if(listeners_, [listener](const auto& entry) { return entry.first == listener; });
}

} // namespace foundation
