/*
 * Feeds the journal from two sources, signals off the bus and direct calls to record(), and sends
 * each line the journal returns back out as a distributed signal. Signals are handled on the
 * thread that calls process(), which drains the connection into received(). Journaling needs no
 * bus: without a connection, lines are still added and just not announced. join() may be called
 * again and swaps the whole connection.
 */
#include "hosts/velmo/JournalService.h"

#include "platform/notify/BusTransport.h"
#include "platform/notify/JournalRelay.h"

#include <cstdio>

namespace launcher {

using foundation::Error;
using foundation::Result;
using notify::Envelope;
using notify::JournalRelay;

JournalService::JournalService(std::unique_ptr<Journal> journal) : journal_(std::move(journal)) {}

// The slots and the emitter were made on the connection, so they are released before it.
Result<void> JournalService::join(const std::string& busAddress) {
    // What belongs to the old connection goes before it does.
    recorded_ = {};
    clear_ = {};
    emitter_.reset();
    connection_.reset();
    // A bus can end at any moment, also while it is being joined.
    try {
        connection_ = sdbus::createSessionBusConnectionWithAddress(busAddress);
        emitter_ = sdbus::createObject(*connection_, notify::BusTransport::objectPath);
        // The handler holds this object's address, so the service must not move while the slots
        // live.
        auto handler = [this](sdbus::Message& signal) { received(signal); };
        recorded_ = connection_->addMatch(
            notify::BusTransport::matchRule(Envelope::Kind::Distributed, JournalRelay::recordedNotification),
            handler);
        clear_ = connection_->addMatch(
            notify::BusTransport::matchRule(Envelope::Kind::Distributed, JournalRelay::clearNotification),
            handler);
    } catch (const sdbus::Error& error) {
        // clear_ is still empty here, as its assignment is the last step that can throw.
        recorded_ = {};
        emitter_.reset();
        connection_.reset();
        return Error{Error::Kind::Io, "the journal cannot join the bus: " + error.getMessage()};
    }
    return {};
}

// A connection whose bus has ended has nothing to poll.
pollfd JournalService::pollDescriptor() const {
    try {
        if (connection_) {
            auto data = connection_->getEventLoopPollData();
            return {data.fd, data.events, 0};
        }
    } catch (const sdbus::Error&) {
    }
    // poll() skips a negative descriptor and leaves its revents 0, so the caller can keep this
    // entry in its array.
    return {-1, 0, 0};
}

int JournalService::pollTimeout() const {
    try {
        return connection_ ? connection_->getEventLoopPollData().getPollTimeout() : -1;
    } catch (const sdbus::Error&) {
        return -1;
    }
}

void JournalService::process() {
    if (!connection_)
        return;
    try {
        // Runs until nothing is pending, so a burst of signals is journaled in one call.
        while (connection_->processPendingRequest()) {
        }
    } catch (const sdbus::Error& error) {
        std::fprintf(stderr, "velmo: the journal lost the bus (%s)\n", error.getMessage().c_str());
    }
}

void JournalService::record(std::string kind, std::string name, foundation::Dictionary details) {
    announce(journal_->add(Journal::launcherEvent(std::move(kind), std::move(name), std::move(details))));
}

void JournalService::received(sdbus::Message& signal) {
    auto envelope = notify::BusTransport::decode(signal);
    if (!envelope || envelope->kind != Envelope::Kind::Distributed)
        return;
    // A clear is told by its name alone, so it is handled before any user info is decoded.
    if (envelope->name == JournalRelay::clearNotification) {
        announce(journal_->clear());
        return;
    }
    auto userInfo = envelope->decodedUserInfo();
    auto event = userInfo ? JournalRelay::decode(*userInfo) : std::nullopt;
    if (event)
        announce(journal_->add(std::move(*event)));
}

// Callers journal first, so a listener that subscribes and then reads the journal misses no line;
// one it gets twice has the same sequence.
void JournalService::announce(const std::string& line) {
    if (!emitter_)
        return;
    try {
        notify::BusTransport::emit(*emitter_,
                                   Envelope::distributed(JournalRelay::eventNotification, std::nullopt,
                                                         foundation::Dictionary{{"line", line}}, true));
    } catch (const sdbus::Error&) {
        // Nobody hears this line now; it is in the journal for whoever opens it later.
    }
}

} // namespace launcher
