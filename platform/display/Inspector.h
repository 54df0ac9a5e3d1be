#pragma once

// Hands what the device did to the page's inspector: the events of an InspectorSource
// (this process's Recorder unless another is given), with the display's token blotted
// out wherever it might appear.

#include "platform/display/InspectorSource.h"

#include <memory>
#include <optional>
#include <string>

namespace display {

class ScreenFeed;

class Inspector {
public:
    // Publishes the source's events so far, then each new one.
    Inspector(ScreenFeed& feed, std::string token, std::shared_ptr<InspectorSource> source = nullptr);
    ~Inspector();
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    // Any thread.
    void clear();
    std::optional<std::string> fileVersion(std::uint64_t sequence, bool after) const;

private:
    struct State;
    std::shared_ptr<State> state_;
    std::shared_ptr<InspectorSource> source_;
};

} // namespace display
