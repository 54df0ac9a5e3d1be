#pragma once

// What the device did, as the display's inspector and the tests see it: notifications
// posted, files written, sounds and haptics, URLs opened, processes spawned, messages
// sent. Every platform service reports here, each event with its time and the process
// that did it. Thread-safe.

#include "platform/foundation/Mutex.h"
#include "platform/foundation/Value.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace foundation {

struct RecordedEvent {
    std::uint64_t sequence = 0;
    std::string kind;   // one of the Recorder::kind* names
    std::string name;   // notification name, device path, sound id, URL, program ...
    Dictionary details; // user info, arguments, ... (a deep copy)
    // Wall-clock time (milliseconds since 1970) and the machine's monotonic clock
    // (milliseconds), which every process of the device shares.
    std::int64_t wallMilliseconds = 0;
    std::int64_t monotonicMilliseconds = 0;
    std::string process;
    int pid = 0;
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
    static constexpr const char* kindProcessStarted = "process-started";
    static constexpr const char* kindProcessExited = "process-exited";
    static constexpr const char* kindBanner = "banner";
    // Everything before it was cleared.
    static constexpr const char* kindCleared = "inspector-cleared";

    // The newest events kept; older ones are forgotten, so a long run stays bounded.
    static constexpr std::size_t capacity = 10000;
    // Details at least this large (an app list, a preset) are kept only for the newest
    // few such events; older ones keep a note instead, so that the bound holds in bytes
    // too. Listeners always hear the whole details.
    static constexpr std::size_t largeDetailsBytes = 16 * 1024;
    static constexpr std::size_t largeEventsKept = 16;
    // At least as many bytes as the details hold as text, counted only until `enough`: the
    // texts and keys as they are, data in base64.
    static std::size_t detailsBytesAtLeast(const Dictionary& details, std::size_t enough);

    static Recorder& shared();

    void record(std::string kind, std::string name, Dictionary details = {});
    // The name events of this process carry; the program's own name until it is set.
    void setProcessName(std::string name);
    static std::int64_t wallClockMilliseconds();
    static std::int64_t monotonicClockMilliseconds();
    // The monotonic clock when this recorder began: the boot, as far as this process knows.
    std::int64_t startMilliseconds() const { return startMilliseconds_; }

    // Whether file writes keep the file's bytes before and after ("before", "after" in
    // their details), for a diff of the write; off unless a journal wants them.
    // A version larger than this is not kept.
    static constexpr std::size_t fileVersionLimit = 1024 * 1024;
    void setKeepsFileVersions(bool keeps) { keepsFileVersions_ = keeps; }
    bool keepsFileVersions() const { return keepsFileVersions_; }
    // Oldest first.
    std::vector<RecordedEvent> events() const;
    std::vector<RecordedEvent> eventsOfKind(std::string_view kind) const;
    void clear();

    // Listeners are called on the recording thread, outside the recorder's lock.
    using Listener = std::function<void(const RecordedEvent&)>;
    int addListener(Listener listener);
    void removeListener(int listener);

private:
    // Where an event lies in the ring.
    struct Place {
        std::uint64_t sequence;
        std::size_t index;
    };
    // Keeps the large details at place, and returns the details let go to keep the bound.
    Dictionary keepLargeDetails(Place place) VELMO_REQUIRES(mutex_);

    mutable Mutex mutex_;
    std::vector<RecordedEvent> events_ VELMO_GUARDED_BY(mutex_); // a ring of at most capacity events
    std::size_t oldest_ VELMO_GUARDED_BY(mutex_) = 0; // index of the oldest event once the ring is full
    // Where the events with large details still kept lie in the ring, oldest first.
    std::deque<Place> largeEvents_ VELMO_GUARDED_BY(mutex_);
    std::vector<std::pair<int, Listener>> listeners_ VELMO_GUARDED_BY(mutex_);
    std::uint64_t nextSequence_ VELMO_GUARDED_BY(mutex_) = 1;
    std::string processName_ VELMO_GUARDED_BY(mutex_);
    std::int64_t startMilliseconds_ = monotonicClockMilliseconds();
    std::atomic<bool> keepsFileVersions_ = false;
    int nextListener_ VELMO_GUARDED_BY(mutex_) = 1;
};

} // namespace foundation
