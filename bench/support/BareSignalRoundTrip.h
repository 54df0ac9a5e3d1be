#pragma once

// The yardstick of the bus benchmarks: a bare D-Bus signal round trip through libsystemd's
// sd-bus alone, the payload appended and read as one array in one call each.
// The requester emits a small signal naming a size; the responder answers with a signal
// carrying that many bytes.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <systemd/sd-bus.h>

class BareSignalRoundTrip {
public:
    // Answers requests on the bus at address until the process is killed.
    [[noreturn]] static void runResponder(const std::string& address);

    explicit BareSignalRoundTrip(const std::string& address);
    ~BareSignalRoundTrip();
    BareSignalRoundTrip(const BareSignalRoundTrip&) = delete;
    BareSignalRoundTrip& operator=(const BareSignalRoundTrip&) = delete;

    // One round trip; false when no answer of that size came within the time-out.
    bool roundTrip(std::size_t payloadSize, std::chrono::milliseconds timeout);

private:
    static int answered(sd_bus_message* answer, void* requester, sd_bus_error*);

    sd_bus* bus_ = nullptr;
    sd_bus_slot* answerSlot_ = nullptr;
    std::optional<std::size_t> received_;
};
