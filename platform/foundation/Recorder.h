#pragma once

// What the device did, as the display's inspector and the tests see it: notifications
// posted, files written, sounds and haptics, URLs opened, processes spawned, messages
// sent. Every platform service reports here. Thread-safe.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace foundation {

struct RecordedEvent {
    std::uint64_t sequence = 0;
    std::string kind;   // one of the Recorder::kind* names
    std::string name;   // notification name, device path, sound id, URL, program ...
    Dictionary details; // user info, arguments, ... (a deep copy)
};

class Recorder {
public:
    static constexpr const char* kindDarwinNotification = "darwin-notification";
    static constexpr const char* kindDistributedNotification = "distributed-notification";
    static constexpr const char* kindMessage = "message";
    static constexpr const char* kindMessageDropped = "message-dropped";
    static constexpr const char* kindFileWritten = "file-written";
    static constexpr const char* kindSound = "sound";
    static constexpr const char* kindHaptic = "haptic";
    static constexpr const char* kindURLOpened = "url-opened";
    static constexpr const char* kindProcessSpawned = "process-spawned";

    // The newest events kept; older ones are forgotten, so a long run stays bounded.
    static constexpr std::size_t capacity = 10000;

    static Recorder& shared();

    void record(std::string kind, std::string name, Dictionary details = {});
    // Oldest first.
    std::vector<RecordedEvent> events() const;
    std::vector<RecordedEvent> eventsOfKind(std::string_view kind) const;
    void clear();

    // Listeners are called on the recording thread, outside the recorder's lock.
    using Listener = std::function<void(const RecordedEvent&)>;
    int addListener(Listener listener);
    void removeListener(int listener);

private:
    mutable std::mutex mutex_;
    std::vector<RecordedEvent> events_; // a ring of at most capacity events
    std::size_t oldest_ = 0;            // index of the oldest event once the ring is full
    std::vector<std::pair<int, Listener>> listeners_;
    std::uint64_t nextSequence_ = 1;
    int nextListener_ = 1;
};

} // namespace foundation
