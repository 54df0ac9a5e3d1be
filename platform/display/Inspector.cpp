#include "platform/display/Inspector.h"

#include "platform/display/JsonText.h"
#include "platform/display/ScreenFeed.h"
#include "platform/foundation/Iso8601Date.h"

#include <mutex>

using nlohmann::json;

namespace display {

namespace {

constexpr int maximumDepth = 16;
constexpr std::string_view redacted = "[token]";

json describeValue(const foundation::Value& value, int depth) {
    using Type = foundation::Value::Type;
    if (depth > maximumDepth) {
        return "…";
    }
    switch (value.type()) {
    case Type::String:
        return *value.asString();
    case Type::Integer:
        return *value.asInteger();
    case Type::Real:
        return *value.asReal();
    case Type::Boolean:
        return *value.asBoolean();
    case Type::Date:
        return foundation::Iso8601Date::format(value.asDate()->secondsSince1970);
    case Type::Data:
        return std::to_string(value.asData()->bytes.size()) + " bytes of data";
    case Type::Array: {
        json out = json::array();
        const foundation::Array elements = *value.asArray();
        for (const auto& element : elements) {
            out.push_back(describeValue(element, depth + 1));
        }
        return out;
    }
    case Type::Dictionary: {
        json out = json::object();
        const foundation::Dictionary entries = *value.asDictionary();
        for (const auto& [key, element] : entries) {
            out[key] = describeValue(element, depth + 1);
        }
        return out;
    }
    }
    return nullptr;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) {
        return;
    }
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

} // namespace

struct Inspector::State {
    std::mutex mutex;
    ScreenFeed* feed = nullptr; // null once the inspector has gone
    std::string token;
    std::uint64_t backlogEnd = 0;

    void publish(const foundation::RecordedEvent& event) {
        std::string text = jsonText(describe(event));
        replaceAll(text, token, redacted);
        feed->publishInspector(event.sequence, std::move(text));
    }
};

Inspector::Inspector(ScreenFeed& feed, std::string token) : state_(std::make_shared<State>()) {
    std::lock_guard lock(state_->mutex);
    state_->feed = &feed;
    state_->token = std::move(token);
    // Listening starts before the backlog is read, so no event falls between the two;
    // the listener waits for the lock and skips what the backlog already had.
    listener_ =
        foundation::Recorder::shared().addListener([state = state_](const foundation::RecordedEvent& event) {
            std::lock_guard lock(state->mutex);
            if (state->feed != nullptr && event.sequence > state->backlogEnd) {
                state->publish(event);
            }
        });
    const auto events = foundation::Recorder::shared().events();
    const std::size_t first =
        events.size() > ScreenFeed::inspectorCapacity ? events.size() - ScreenFeed::inspectorCapacity : 0;
    for (std::size_t index = first; index < events.size(); ++index) {
        state_->publish(events[index]);
        state_->backlogEnd = events[index].sequence;
    }
}

Inspector::~Inspector() {
    foundation::Recorder::shared().removeListener(listener_);
    // A listener call still running on another thread finishes before the feed goes.
    std::lock_guard lock(state_->mutex);
    state_->feed = nullptr;
}

json Inspector::describe(const foundation::RecordedEvent& event) {
    return {
        {"sequence", event.sequence},
        {"kind", event.kind},
        {"name", event.name},
        {"details", describeValue(foundation::Value(event.details), 0)},
    };
}

} // namespace display
