#include "platform/notify/DistributedNotificationCenter.h"

#include "platform/foundation/Recorder.h"
#include "platform/notify/NotificationTransport.h"

namespace notify {

namespace {

foundation::Dictionary recordedDetails(const std::optional<std::string>& object,
                                       const std::optional<foundation::Dictionary>& userInfo,
                                       bool deliverImmediately) {
    foundation::Dictionary details{{"deliverImmediately", deliverImmediately}};
    if (object)
        details.set("object", *object);
    if (userInfo)
        details.set("userInfo", *userInfo);
    return details;
}

} // namespace

DistributedNotificationCenter& DistributedNotificationCenter::defaultCenter() {
    // Never destroyed: observers held by static objects may remove themselves at exit.
    static auto* center = new DistributedNotificationCenter;
    return *center;
}

void DistributedNotificationCenter::postNotification(const std::string& name,
                                                     const std::optional<std::string>& object,
                                                     const std::optional<foundation::Dictionary>& userInfo,
                                                     bool deliverImmediately) {
    // Sent before it is recorded: with the journal relay on, recording sends a signal of
    // its own, and the post should not wait behind it. The relay's signal still leaves
    // long before any peer can answer the post.
    NotificationTransport::broadcast(Envelope::distributed(name, object, userInfo, deliverImmediately));
    foundation::Recorder::shared().record(foundation::Recorder::kindDistributedNotification, name,
                                          recordedDetails(object, userInfo, deliverImmediately));
}

void DistributedNotificationCenter::addObserver(const void* observer, NotificationCallback callback,
                                                const std::string& name,
                                                const std::optional<std::string>& object,
                                                SuspensionBehavior) {
    registry_.add(Registration{observer, callback, name, object});
}

void DistributedNotificationCenter::removeObserver(const void* observer) {
    registry_.remove(observer);
}

void DistributedNotificationCenter::deliver(const std::string& name, const std::optional<std::string>& object,
                                            const foundation::Dictionary& userInfo) const {
    registry_.dispatch(name, object, userInfo);
}

} // namespace notify
