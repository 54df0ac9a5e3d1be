#pragma once

// The distributed notification centre: a name, an optional object (a string) and user
// info, broadcast to every process of the device. Observers may filter by object.
//
// Each post is recorded as a distributed notification whose details hold "object"
// (when given), "userInfo" (when given) and "deliverImmediately".

#include "platform/foundation/Value.h"
#include "platform/notify/ObserverRegistry.h"

#include <optional>
#include <string>

namespace notify {

// The platform's values. Processes here are never suspended, so every behaviour
// delivers at once.
enum class SuspensionBehavior { Drop = 1, Coalesce = 2, Hold = 3, DeliverImmediately = 4 };

class DistributedNotificationCenter {
public:
    static DistributedNotificationCenter& defaultCenter();

    void postNotification(const std::string& name, const std::optional<std::string>& object = std::nullopt,
                          const std::optional<foundation::Dictionary>& userInfo = std::nullopt,
                          bool deliverImmediately = false);

    // With an object, only posts with that object reach the callback. An identical
    // registration (observer, callback, name and object) adds nothing.
    void addObserver(const void* observer, NotificationCallback callback, const std::string& name,
                     const std::optional<std::string>& object = std::nullopt,
                     SuspensionBehavior suspensionBehavior = SuspensionBehavior::Coalesce);
    // Ends all of observer's registrations; those without an observer token stay.
    void removeObserver(const void* observer);

    // Called by the transport, on the main thread, for a notification that arrived.
    void deliver(const std::string& name, const std::optional<std::string>& object,
                 const foundation::Dictionary& userInfo) const;

private:
    DistributedNotificationCenter() = default;

    ObserverRegistry registry_{Envelope::Kind::Distributed};
};

} // namespace notify
