/*
 * Trades a "Request" signal holding a 32-bit size for an "Answer" signal holding a byte array of
 * that length. The requester subscribes to "Answer" in its constructor, before anything is sent;
 * roundTrip() then empties received_, emits the request and pumps the connection until answered()
 * has stored a length or the time is up. The responder uses the same pump with a condition that
 * stays false, so answerRequest() does its work. Handlers run inside sd_bus_process() on the
 * pumping thread, which is why received_ has no lock.
 */
#include "bench/support/BareSignalRoundTrip.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* objectPath = "/lan/velmo/bench/bare";
constexpr const char* interfaceName = "lan.velmo.BareBench";

sd_bus* connect(const std::string& address) {
    sd_bus* bus = nullptr;
    // The bus-client flag has to be set before the start: it makes sd_bus_start() send the Hello
    // call a message bus expects first.
    if (sd_bus_new(&bus) < 0 || sd_bus_set_address(bus, address.c_str()) < 0 ||
        sd_bus_set_bus_client(bus, 1) < 0 || sd_bus_start(bus) < 0) {
        std::fprintf(stderr, "bare round trip: cannot join the bus at %s\n", address.c_str());
        std::exit(1);
    }
    return bus;
}

// Drives the connection until done() or the time-out; false at the time-out.
bool pump(sd_bus* bus, const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        // One call handles at most one message, so the queue is drained before done() is asked and
        // before the thread sleeps.
        while (sd_bus_process(bus, nullptr) > 0) {
        }
        if (done())
            return true;
        // Recomputed on each turn, so wake-ups for other messages do not stretch the time-out.
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        sd_bus_wait(bus, static_cast<std::uint64_t>(left));
    }
}

// A signal that cannot be created is dropped silently; the requester then notices only through its
// time-out. The bus holds its own reference to a queued message, so the one taken here is released
// at once.
void emit(sd_bus* bus, const char* member, const std::function<void(sd_bus_message*)>& append) {
    sd_bus_message* signal = nullptr;
    if (sd_bus_message_new_signal(bus, &signal, objectPath, interfaceName, member) < 0)
        return;
    append(signal);
    sd_bus_send(bus, signal, nullptr);
    sd_bus_message_unref(signal);
}

int answerRequest(sd_bus_message* request, void* payloads, sd_bus_error*) {
    std::uint32_t size = 0;
    if (sd_bus_message_read(request, "u", &size) < 0)
        return 0;
    // Buffers are kept per size: the first request for 4096 bytes allocates and fills one, later
    // ones find it ready and resize() changes nothing.
    auto& payload = (*static_cast<std::map<std::uint32_t, std::vector<std::uint8_t>>*>(payloads))[size];
    payload.resize(size, 0x5a);
    emit(sd_bus_message_get_bus(request), "Answer", [&](sd_bus_message* answer) {
        sd_bus_message_append_array(answer, 'y', payload.data(), payload.size());
    });
    return 0;
}

} // namespace

void BareSignalRoundTrip::runResponder(const std::string& address) {
    sd_bus* bus = connect(address);
    std::map<std::uint32_t, std::vector<std::uint8_t>> payloads;
    sd_bus_match_signal(bus, nullptr, nullptr, objectPath, interfaceName, "Request", &answerRequest,
                        &payloads);
    pump(
        bus, [] { return false; }, std::chrono::hours(24));
    std::_Exit(0);
}

BareSignalRoundTrip::BareSignalRoundTrip(const std::string& address) : bus_(connect(address)) {
    sd_bus_match_signal(bus_, &answerSlot_, nullptr, objectPath, interfaceName, "Answer", &answered, this);
}

BareSignalRoundTrip::~BareSignalRoundTrip() {
    // The slot goes before the connection, as it carries this object as its callback data and
    // holds a reference to the bus.
    sd_bus_slot_unref(answerSlot_);
    sd_bus_flush_close_unref(bus_);
}

int BareSignalRoundTrip::answered(sd_bus_message* answer, void* requester, sd_bus_error*) {
    const void* bytes = nullptr;
    std::size_t size = 0;
    if (sd_bus_message_read_array(answer, 'y', &bytes, &size) >= 0)
        static_cast<BareSignalRoundTrip*>(requester)->received_ = size;
    return 0;
}

bool BareSignalRoundTrip::roundTrip(std::size_t payloadSize, std::chrono::milliseconds timeout) {
    received_.reset();
    emit(bus_, "Request", [&](sd_bus_message* request) {
        sd_bus_message_append(request, "u", static_cast<std::uint32_t>(payloadSize));
    });
    // An empty answer still counts as received, since the optional then holds 0. The request
    // carries 32 bits but the comparison is full width: 4294967297 would be asked for as 1 and
    // reported as false.
    return pump(
               bus_, [this] { return received_.has_value(); }, timeout) &&
           received_ == payloadSize;
}
