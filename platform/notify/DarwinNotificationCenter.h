#pragma once

// The Darwin notification centre: a notification is a name only, with no object and
// no user info, delivered to every process of the device.

#include "platform/notify/ObserverRegistry.h"

#include <string>

namespace notify {

class DarwinNotificationCenter {
public:
    static DarwinNotificationCenter& shared();

    // Posts at once, with no object and no user info; recorded as a Darwin notification.
    void postNotification(const std::string& name);

    // The callback gets no object and an empty user info. An identical registration
    // adds nothing.
    void addObserver(const void* observer, NotificationCallback callback, const std::string& name);
    void removeObserver(const void* observer);

    // Called by the transport, on the main thread, for a notification that arrived.
    void deliver(const std::string& name) const;

private:
    DarwinNotificationCenter() = default;

    ObserverRegistry registry_{Envelope::Kind::Darwin};
};

} // namespace notify
