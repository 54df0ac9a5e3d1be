#include "platform/display/ScreenFeed.h"

#include "platform/foundation/MutexLocker.h"

namespace display {

void ScreenFeed::publishScreen(std::uint64_t version, std::string json) {
    {
        foundation::MutexLocker lock(mutex_);
        version_ = version;
        screen_ = std::make_shared<const std::string>(std::move(json));
    }
    changed();
}

void ScreenFeed::publishInspector(std::uint64_t sequence, std::string json, bool clearsEarlier) {
    {
        foundation::MutexLocker lock(mutex_);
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
        foundation::MutexLocker lock(mutex_);
        closed_ = true;
    }
    changed();
}

void ScreenFeed::setListener(std::function<void()> listener) {
    foundation::MutexLocker lock(mutex_);
    listener_ = std::move(listener);
}

void ScreenFeed::changed() const {
    std::function<void()> listener;
    {
        foundation::MutexLocker lock(mutex_);
        listener = listener_;
    }
    if (listener) {
        listener();
    }
}

ScreenFeed::Update ScreenFeed::latest(std::uint64_t seenVersion, std::uint64_t seenSequence) const {
    foundation::MutexLocker lock(mutex_);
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
