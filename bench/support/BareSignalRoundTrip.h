#pragma once

// The yardstick of the bus benchmarks: a bare D-Bus signal round trip through sdbus-c++
// alone.
// The requester emits a small signal naming a size; the responder answers with a signal
// carrying that many bytes.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <sdbus-c++/sdbus-c++.h>
#include <string>

class BareSignalRoundTrip {
public:
    // Answers requests on the bus at address until the process is killed.
    [[noreturn]] static void runResponder(const std::string& address);

    explicit BareSignalRoundTrip(const std::string& address);

    // One round trip; false when no answer of that size came within the time-out.
    bool roundTrip(std::size_t payloadSize, std::chrono::milliseconds timeout);

private:
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<sdbus::IObject> emitter_;
    sdbus::Slot answerSlot_;
    std::optional<std::size_t> received_;
};
