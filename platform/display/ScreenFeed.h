#pragma once

// What the page's event streams send, handed from the main thread to the HTTP server's
// thread: the newest screen description and the newest inspector events. Thread-safe; a
// stream asks for what is newer than what it has sent, and the listener hears of every
// change, so the server can wake its streams.

#include "platform/foundation/Mutex.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace display {

class ScreenFeed {
public:
    // The inspector events kept for streams that connect later.
    static constexpr std::size_t inspectorCapacity = 500;

    struct InspectorEvent {
        std::uint64_t sequence = 0;
        std::shared_ptr<const std::string> json;
    };
    struct Update {
        std::uint64_t version = 0;                 // of `screen`; 0 when there is none yet
        std::shared_ptr<const std::string> screen; // null when not newer than the version seen
        std::vector<InspectorEvent> inspector;     // newer than the sequence seen, oldest first
        bool closed = false;
    };

    void publishScreen(std::uint64_t version, std::string json);
    // clearsEarlier: the event is a clear, so the events before it are dropped.
    void publishInspector(std::uint64_t sequence, std::string json, bool clearsEarlier = false);
    // The newest screen (when newer than `seenVersion`) and the inspector events after
    // `seenSequence`.
    Update latest(std::uint64_t seenVersion, std::uint64_t seenSequence) const;
    // Ends every stream for good (the server stops).
    void close();
    // Called after every publish and the close, on the thread that made it. Set it before
    // anything is published.
    void setListener(std::function<void()> listener);

private:
    void changed() const;

    mutable foundation::Mutex mutex_;
    std::function<void()> listener_ VELMO_GUARDED_BY(mutex_);
    std::uint64_t version_ VELMO_GUARDED_BY(mutex_) = 0;
    std::shared_ptr<const std::string> screen_ VELMO_GUARDED_BY(mutex_);
    std::deque<InspectorEvent> inspector_ VELMO_GUARDED_BY(mutex_);
    bool closed_ VELMO_GUARDED_BY(mutex_) = false;
};

} // namespace display
