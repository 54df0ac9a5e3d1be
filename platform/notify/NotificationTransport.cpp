/*
 * Keeps one transport for the process and a count of registrations for each kind and key, and
 * carries posts both ways. Outgoing envelopes pass through broadcast() to the current transport's
 * send(); arriving ones pass through deliver() to the centre of their kind. Subscription changes
 * and sends from other threads are posted to the main run loop. The counts outlive a transport, so
 * its successor can be told what is already wanted.
 */
#include "platform/notify/NotificationTransport.h"

#include "platform/foundation/Assert.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notify/BusTransport.h"
#include "platform/notify/CPDistributedMessagingCenter.h"
#include "platform/notify/DarwinNotificationCenter.h"
#include "platform/notify/DistributedNotificationCenter.h"
#include "platform/notify/InProcessTransport.h"

#include <map>
#include <memory>
#include <utility>

namespace notify {

namespace {

std::unique_ptr<NotificationTransport>& installedTransport() {
    static std::unique_ptr<NotificationTransport> transport = std::make_unique<InProcessTransport>();
    return transport;
}

// How many registrations want each kind and key. Main thread only.
std::map<std::pair<Envelope::Kind, std::string>, int>& subscriptions() {
    VELMO_ASSERT_MAIN_THREAD();
    // Allocated once and not freed, so a registration that ends during static destruction still
    // finds a live map.
    static auto* counts = new std::map<std::pair<Envelope::Kind, std::string>, int>;
    return *counts;
}

} // namespace

NotificationTransport& NotificationTransport::current() {
    return *installedTransport();
}

void NotificationTransport::install(std::unique_ptr<NotificationTransport> transport) {
    installedTransport().reset(); // The old connection leaves before the new one listens.
    // Existing subscriptions are replayed here, because changeSubscription() calls listen() only
    // when a count rises to 1 and would not repeat it for the new transport.
    for (const auto& [subscription, count] : subscriptions())
        transport->listen(subscription.first, subscription.second);
    installedTransport() = std::move(transport);
}

void NotificationTransport::useInProcess() {
    install(std::make_unique<InProcessTransport>());
}

foundation::Result<void> NotificationTransport::useBus(const std::string& address) {
    auto transport = BusTransport::connect(address);
    // A failed connection returns before install(), so the transport in use stays in place with
    // its subscriptions.
    if (!transport)
        return transport.error();
    install(std::move(*transport));
    return {};
}

void NotificationTransport::subscribe(Envelope::Kind kind, const std::string& key) {
    changeSubscription(kind, key, 1);
}

void NotificationTransport::unsubscribe(Envelope::Kind kind, const std::string& key) {
    changeSubscription(kind, key, -1);
}

void NotificationTransport::changeSubscription(Envelope::Kind kind, const std::string& key, int change) {
    auto& loop = foundation::RunLoop::main();
    if (!loop.isCurrentThread()) {
        loop.post([kind, key, change] { changeSubscription(kind, key, change); });
        return;
    }
    // Counts only add up, so changes posted from other threads may come in any order.
    auto& count = subscriptions()[{kind, key}];
    // Two adds give 1, then 2, and call listen() once. A removal that overtakes its add leaves -1
    // and keeps the entry; the add then brings it to 0, which erases it without a listen().
    count += change;
    if (count == 1 && change > 0)
        current().listen(kind, key);
    if (count == 0) {
        subscriptions().erase({kind, key});
        current().stopListening(kind, key);
    }
}

void NotificationTransport::broadcast(Envelope envelope) {
    // Checked before the change of thread, so an oversized post is never queued. User info of
    // exactly the maximum size still goes out.
    if (envelope.userInfo.size() > Envelope::maxUserInfoBytes)
        return;
    auto& loop = foundation::RunLoop::main();
    if (!loop.isCurrentThread()) {
        // The bus connection belongs to the main thread.
        loop.post([envelope = std::move(envelope)]() mutable { broadcast(std::move(envelope)); });
        return;
    }
    current().send(envelope);
}

void NotificationTransport::deliver(const Envelope& envelope) {
    // A Darwin notification carries no user info.
    auto userInfo =
        envelope.kind == Envelope::Kind::Darwin ? foundation::Dictionary{} : envelope.decodedUserInfo();
    // No value means the bytes could not be decoded; an empty dictionary is a value and is
    // delivered.
    if (userInfo)
        deliver(envelope, *userInfo);
}

void NotificationTransport::deliver(const Envelope& envelope, const foundation::Dictionary& userInfo) {
    switch (envelope.kind) {
    case Envelope::Kind::Darwin:
        DarwinNotificationCenter::shared().deliver(envelope.name);
        break;
    case Envelope::Kind::Distributed:
        DistributedNotificationCenter::defaultCenter().deliver(envelope.name, envelope.object, userInfo);
        break;
    case Envelope::Kind::Message:
        CPDistributedMessagingCenter::deliver(envelope.center, envelope.name, userInfo);
        break;
    }
}

} // namespace notify
