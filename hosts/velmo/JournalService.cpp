#include "hosts/velmo/JournalService.h"

#include "platform/notify/BusTransport.h"
#include "platform/notify/JournalRelay.h"

#include <cstdio>

namespace launcher {

using foundation::Error;
using foundation::Result;
using notify::Envelope;
using notify::JournalRelay;

Result<std::unique_ptr<JournalService>> JournalService::start(const std::string& busAddress,
                                                              std::unique_ptr<Journal> journal) {
    try {
        return std::unique_ptr<JournalService>(
            new JournalService(sdbus::createSessionBusConnectionWithAddress(busAddress), std::move(journal)));
    } catch (const sdbus::Error& error) {
        return Error{Error::Kind::Io, "the journal cannot join the bus: " + error.getMessage()};
    }
}

JournalService::JournalService(std::unique_ptr<sdbus::IConnection> connection,
                               std::unique_ptr<Journal> journal)
    : journal_(std::move(journal)), connection_(std::move(connection)),
      emitter_(sdbus::createObject(*connection_, notify::BusTransport::objectPath)) {
    auto handler = [this](sdbus::Message& signal) { received(signal); };
    recorded_ = connection_->addMatch(
        notify::BusTransport::matchRule(Envelope::Kind::Distributed, JournalRelay::recordedNotification),
        handler);
    clear_ = connection_->addMatch(
        notify::BusTransport::matchRule(Envelope::Kind::Distributed, JournalRelay::clearNotification),
        handler);
}

pollfd JournalService::pollDescriptor() const {
    auto data = connection_->getEventLoopPollData();
    return {data.fd, data.events, 0};
}

int JournalService::pollTimeout() const {
    return connection_->getEventLoopPollData().getPollTimeout();
}

void JournalService::process() {
    try {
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
    if (envelope->name == JournalRelay::clearNotification) {
        announce(journal_->clear());
        return;
    }
    auto userInfo = envelope->decodedUserInfo();
    auto event = userInfo ? JournalRelay::decode(*userInfo) : std::nullopt;
    if (event)
        announce(journal_->add(std::move(*event)));
}

void JournalService::announce(const std::string& line) {
    try {
        notify::BusTransport::emit(*emitter_,
                                   Envelope::distributed(JournalRelay::eventNotification, std::nullopt,
                                                         foundation::Dictionary{{"line", line}}, true));
    } catch (const sdbus::Error&) {
        // Nobody hears this line now; it is in the journal for whoever opens it later.
    }
}

} // namespace launcher
