#pragma once

// Hands what the device did (the Recorder's events: notifications, files written,
// sounds, haptics, URLs opened, processes spawned, messages) to the page's inspector
// as JSON, with the display's token blotted out wherever it might appear.

#include "platform/foundation/Recorder.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace display {

class ScreenFeed;

class Inspector {
public:
    // Publishes the events recorded so far, then each new one as it is recorded.
    Inspector(ScreenFeed& feed, std::string token);
    ~Inspector();
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    static nlohmann::json describe(const foundation::RecordedEvent& event);

private:
    struct State;
    std::shared_ptr<State> state_;
    int listener_ = 0;
};

} // namespace display
