#include "platform/display/RecorderInspectorSource.h"

#include "platform/foundation/MutexLocker.h"
#include "platform/foundation/RecordedEventJson.h"
#include "platform/foundation/Recorder.h"

namespace display {

using foundation::Recorder;

struct RecorderInspectorSource::State {
    foundation::Mutex mutex;
    Publish publish VELMO_GUARDED_BY(mutex); // empty once the source has gone
    std::uint64_t backlogEnd VELMO_GUARDED_BY(mutex) = 0;

    void send(const foundation::RecordedEvent& event) VELMO_REQUIRES(mutex) {
        publish(event.sequence,
                foundation::RecordedEventJson::line(event, Recorder::shared().startMilliseconds()),
                event.kind == Recorder::kindCleared);
    }
};

RecorderInspectorSource::~RecorderInspectorSource() {
    if (!state_)
        return;
    Recorder::shared().removeListener(listener_);
    // A listener call still running on another thread finishes before the source goes.
    foundation::MutexLocker lock(state_->mutex);
    state_->publish = nullptr;
}

void RecorderInspectorSource::start(Publish publish) {
    state_ = std::make_shared<State>();
    foundation::MutexLocker lock(state_->mutex);
    state_->publish = std::move(publish);
    // Listening starts before the backlog is read, so no event falls between the two;
    // the listener waits for the lock and skips what the backlog already had.
    listener_ = Recorder::shared().addListener([state = state_](const foundation::RecordedEvent& event) {
        foundation::MutexLocker lock(state->mutex);
        if (state->publish && event.sequence > state->backlogEnd)
            state->send(event);
    });
    for (const auto& event : Recorder::shared().events()) {
        state_->send(event);
        state_->backlogEnd = event.sequence;
    }
}

void RecorderInspectorSource::clear() {
    Recorder::shared().clear();
    Recorder::shared().record(Recorder::kindCleared, "inspector");
}

std::optional<std::string> RecorderInspectorSource::fileVersion(std::uint64_t sequence, bool after) const {
    for (const auto& event : Recorder::shared().eventsOfKind(Recorder::kindFileWritten)) {
        if (event.sequence != sequence)
            continue;
        const foundation::Value* version = event.details.find(after ? "after" : "before");
        const foundation::Data* data = version ? version->asData() : nullptr;
        if (data == nullptr)
            return std::nullopt;
        return std::string(data->bytes.begin(), data->bytes.end());
    }
    return std::nullopt;
}

} // namespace display
