#include "platform/display/ScreenFeed.h"

namespace display {

void ScreenFeed::publishScreen(std::uint64_t version, std::string json) {
    {
        std::lock_guard lock(mutex_);
        version_ = version;
        screen_ = std::make_shared<const std::string>(std::move(json));
    }
    changed_.notify_all();
}

void ScreenFeed::publishInspector(std::uint64_t sequence, std::string json, bool clearsEarlier) {
    {
        std::lock_guard lock(mutex_);
        if (clearsEarlier) {
            inspector_.clear();
        }
        inspector_.push_back({sequence, std::make_shared<const std::string>(std::move(json))});
        if (inspector_.size() > inspectorCapacity) {
            inspector_.pop_front();
        }
    }
    changed_.notify_all();
}

ScreenFeed::Update ScreenFeed::latest(std::uint64_t seenVersion, std::uint64_t seenSequence) const {
    std::lock_guard lock(mutex_);
    return collect(seenVersion, seenSequence);
}

ScreenFeed::Update ScreenFeed::waitForUpdate(std::uint64_t seenVersion, std::uint64_t seenSequence,
                                             std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return closed_ || hasNews(seenVersion, seenSequence); });
    return collect(seenVersion, seenSequence);
}

void ScreenFeed::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

bool ScreenFeed::hasNews(std::uint64_t seenVersion, std::uint64_t seenSequence) const {
    return version_ > seenVersion || (!inspector_.empty() && inspector_.back().sequence > seenSequence);
}

ScreenFeed::Update ScreenFeed::collect(std::uint64_t seenVersion, std::uint64_t seenSequence) const {
    Update update;
    update.closed = closed_;
    update.version = version_;
    if (version_ > seenVersion) {
        update.screen = screen_;
    }
    for (const auto& event : inspector_) {
        if (event.sequence > seenSequence) {
            update.inspector.push_back(event);
        }
    }
    return update;
}

} // namespace display
