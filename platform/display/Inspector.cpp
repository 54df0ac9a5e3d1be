/*
 * Passes each line from the inspector source on to the screen feed, with the token replaced first.
 * The source's callback and the inspector share one State, whose mutex orders publishing against
 * destruction.
 */
#include "platform/display/Inspector.h"

#include "platform/display/RecorderInspectorSource.h"
#include "platform/display/ScreenFeed.h"
#include "platform/foundation/MutexLocker.h"

namespace display {

namespace {

constexpr std::string_view redacted = "[token]";

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    // An empty search text matches at every position, so the loop would not end.
    if (from.empty()) {
        return;
    }
    // The search resumes after the inserted text: with "abc" as the token, "T=abc" becomes
    // "T=[token]" and the next search starts at 9.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

} // namespace

struct Inspector::State {
    State(ScreenFeed* feed, std::string token) : feed(feed), token(std::move(token)) {}

    foundation::Mutex mutex;
    ScreenFeed* feed VELMO_GUARDED_BY(mutex) = nullptr; // null once the inspector has gone
    std::string token VELMO_GUARDED_BY(mutex);
};

Inspector::Inspector(ScreenFeed& feed, std::string token, std::shared_ptr<InspectorSource> source)
    : state_(std::make_shared<State>(&feed, std::move(token))),
      source_(source ? std::move(source) : std::make_shared<RecorderInspectorSource>()) {
    // The callback holds the shared State and not the inspector, so a call that comes after
    // destruction still finds a valid mutex and a null feed.
    source_->start([state = state_](std::uint64_t sequence, std::string line, bool clearsEarlier) {
        foundation::MutexLocker lock(state->mutex);
        if (state->feed == nullptr) {
            return;
        }
        replaceAll(line, state->token, redacted);
        state->feed->publishInspector(sequence, std::move(line), clearsEarlier);
    });
}

Inspector::~Inspector() {
    // A publish still running on another thread finishes before the feed goes.
    foundation::MutexLocker lock(state_->mutex);
    state_->feed = nullptr;
}

void Inspector::clear() {
    source_->clear();
}

std::optional<std::string> Inspector::fileVersion(std::uint64_t sequence, bool after) const {
    return source_->fileVersion(sequence, after);
}

} // namespace display
