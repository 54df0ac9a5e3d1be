#pragma once

// What the page's event streams send, handed from the main thread to the HTTP threads:
// the newest screen description and the newest inspector events. Thread-safe; a stream
// waits for something newer than what it has sent, with a time-out, so that it can
// check its client and the server's end.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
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
    // The newest screen and the inspector events after `seenSequence`, at once.
    Update latest(std::uint64_t seenVersion, std::uint64_t seenSequence) const;
    // Waits until there is something newer than what was seen, the time-out passes or
    // the feed closes.
    Update waitForUpdate(std::uint64_t seenVersion, std::uint64_t seenSequence,
                         std::chrono::milliseconds timeout) const;
    // Wakes every waiting stream for good (the server stops).
    void close();

private:
    Update collect(std::uint64_t seenVersion, std::uint64_t seenSequence) const;
    bool hasNews(std::uint64_t seenVersion, std::uint64_t seenSequence) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::uint64_t version_ = 0;
    std::shared_ptr<const std::string> screen_;
    std::deque<InspectorEvent> inspector_;
    bool closed_ = false;
};

} // namespace display
