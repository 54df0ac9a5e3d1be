#pragma once

// How posts reach the processes of the device. One transport serves the whole process,
// chosen at start: in-process (the default, for unit tests) or the device's private
// D-Bus. Either way a post is a broadcast that reaches this process's observers too,
// once per registration, through the main run loop and in posting order.

#include "platform/foundation/Result.h"
#include "platform/notify/Envelope.h"

#include <memory>
#include <string>

namespace notify {

class NotificationTransport {
public:
    virtual ~NotificationTransport() = default;

    // Main thread only, at start or between tests.
    static void useInProcess();
    static foundation::Result<void> useBus(const std::string& address);

    // Sends envelope to every process on the transport. Any thread: the send itself
    // happens on the main thread. User info over the cap is dropped.
    static void broadcast(Envelope envelope);
    // One registration more, or one fewer, for posts of kind with this key (the name, or
    // for messages the centre's name). Posts are received from the first registration
    // of a key to the removal of its last. Any thread.
    static void subscribe(Envelope::Kind kind, const std::string& key);
    static void unsubscribe(Envelope::Kind kind, const std::string& key);

    // Hands an envelope that arrived to this process's centres; a malformed one (user
    // info that is not a dictionary in a binary property list) is dropped.
    static void deliver(const Envelope& envelope);
    // The same for an envelope whose user info was decoded already (its bytes unused).
    static void deliver(const Envelope& envelope, const foundation::Dictionary& userInfo);

protected:
    NotificationTransport() = default;
    // Called on the main thread.
    virtual void send(const Envelope& envelope) = 0;
    virtual void listen(Envelope::Kind kind, const std::string& key) = 0;
    virtual void stopListening(Envelope::Kind kind, const std::string& key) = 0;

private:
    static NotificationTransport& current();
    static void install(std::unique_ptr<NotificationTransport> transport);
    static void changeSubscription(Envelope::Kind kind, const std::string& key, int change);
};

} // namespace notify
