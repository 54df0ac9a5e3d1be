#include "bench/support/BareSignalRoundTrip.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <poll.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* objectPath = "/lan/velmo/bench/bare";
constexpr const char* interfaceName = "lan.velmo.BareBench";

std::string signalRule(const char* member) {
    return std::string("type='signal',interface='") + interfaceName + "',member='" + member + "'";
}

// Drives the connection until done() or the time-out; false at the time-out.
bool pump(sdbus::IConnection& connection, const std::function<bool()>& done,
          std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        while (connection.processPendingRequest()) {
        }
        if (done())
            return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        auto pollData = connection.getEventLoopPollData();
        int wait = pollData.getPollTimeout();
        pollfd ready{pollData.fd, pollData.events, 0};
        ::poll(&ready, 1, wait < 0 ? static_cast<int>(left) : std::min(wait, static_cast<int>(left)));
    }
}

} // namespace

void BareSignalRoundTrip::runResponder(const std::string& address) {
    auto connection = sdbus::createSessionBusConnectionWithAddress(address);
    auto emitter = sdbus::createObject(*connection, objectPath);
    std::map<std::uint32_t, std::vector<std::uint8_t>> payloads;
    auto slot = connection->addMatch(signalRule("Request"), [&](sdbus::Message& request) {
        std::uint32_t size = 0;
        request >> size;
        auto& payload = payloads[size];
        payload.resize(size, 0x5a);
        auto answer = emitter->createSignal(interfaceName, "Answer");
        answer << payload;
        emitter->emitSignal(answer);
    });
    pump(
        *connection, [] { return false; }, std::chrono::hours(24));
    std::_Exit(0);
}

BareSignalRoundTrip::BareSignalRoundTrip(const std::string& address)
    : connection_(sdbus::createSessionBusConnectionWithAddress(address)),
      emitter_(sdbus::createObject(*connection_, objectPath)) {
    answerSlot_ = connection_->addMatch(signalRule("Answer"), [this](sdbus::Message& answer) {
        std::vector<std::uint8_t> payload;
        answer >> payload;
        received_ = payload.size();
    });
}

bool BareSignalRoundTrip::roundTrip(std::size_t payloadSize, std::chrono::milliseconds timeout) {
    received_.reset();
    auto request = emitter_->createSignal(interfaceName, "Request");
    request << static_cast<std::uint32_t>(payloadSize);
    emitter_->emitSignal(request);
    return pump(
               *connection_, [this] { return received_.has_value(); }, timeout) &&
           received_ == payloadSize;
}
