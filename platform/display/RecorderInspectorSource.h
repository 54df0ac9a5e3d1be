#pragma once

// The inspector's events from this process's Recorder: what the process did since it
// started (the newest Recorder::capacity events).

#include "platform/display/InspectorSource.h"

#include <memory>

namespace display {

class RecorderInspectorSource final : public InspectorSource {
public:
    RecorderInspectorSource() = default;
    ~RecorderInspectorSource() override;

    void start(Publish publish) override;
    void clear() override;
    std::optional<std::string> fileVersion(std::uint64_t sequence, bool after) const override;

private:
    struct State;
    std::shared_ptr<State> state_;
    int listener_ = 0;
};

} // namespace display
