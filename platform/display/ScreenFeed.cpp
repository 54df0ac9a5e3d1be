#include "platform/display/ScreenFeed.h"

namespace display {

void ScreenFeed::publishScreen(std::uint64_t version, std::string json) {
    {
        std::lock_guard lock(mutex_);
        version_ = version;
        screen_ = std::make_shared<const std::string>(std::move(json));
    }
    changed();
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
    changed();
}

void ScreenFeed::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed();
}

void ScreenFeed::setListener(std::function<void()> listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

void ScreenFeed::changed() const {
    std::function<void()> listener;
    {
        std::lock_guard lock(mutex_);
        listener = listener_;
    }
    if (listener) {
        listener();
    }
}

ScreenFeed::Update ScreenFeed::latest(std::uint64_t seenVersion, std::uint64_t seenSequence) const {
    std::lock_guard lock(mutex_);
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
