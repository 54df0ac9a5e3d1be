#pragma once

// Where the inspector's events come from: this process's Recorder (RecorderInspectorSource),
// or a journal that the device keeps for all its processes. Events are JSON lines of
// RecordedEventJson's form; sequences grow.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace display {

class InspectorSource {
public:
    // clearsEarlier: the event is a clear (Recorder::kindCleared), so what came before it
    // is gone.
    using Publish = std::function<void(std::uint64_t sequence, std::string line, bool clearsEarlier)>;

    virtual ~InspectorSource() = default;

    // Publishes what there is, then every new event, until the source is destroyed.
    // Publish may be called on any thread, one call at a time.
    virtual void start(Publish publish) = 0;
    // Forgets every event; the clear itself is then published. Any thread.
    virtual void clear() = 0;
    // The bytes of the file that an event's write replaced (after false) or wrote, when
    // they were kept. Any thread.
    virtual std::optional<std::string> fileVersion(std::uint64_t sequence, bool after) const = 0;
};

} // namespace display
