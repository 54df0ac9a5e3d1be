/*
 * Posts Darwin notifications by name and passes arriving ones to the observers in its registry. A
 * post goes to the transport, not straight to observers; they run when the transport calls
 * deliver.
 */
#include "platform/notify/DarwinNotificationCenter.h"

#include "platform/foundation/Recorder.h"
#include "platform/notify/NotificationTransport.h"

namespace notify {

DarwinNotificationCenter& DarwinNotificationCenter::shared() {
    // Never destroyed: observers held by static objects may remove themselves at exit.
    static auto* center = new DarwinNotificationCenter;
    return *center;
}

void DarwinNotificationCenter::postNotification(const std::string& name) {
    foundation::Recorder::shared().record(foundation::Recorder::kindDarwinNotification, name);
    NotificationTransport::broadcast(Envelope::darwin(name));
}

void DarwinNotificationCenter::addObserver(const void* observer, NotificationCallback callback,
                                           const std::string& name) {
    // No object is set, as Darwin notifications carry none to filter by.
    registry_.add(Registration{observer, callback, name, std::nullopt});
}

void DarwinNotificationCenter::removeObserver(const void* observer) {
    registry_.remove(observer);
}

void DarwinNotificationCenter::deliver(const std::string& name) const {
    // Callbacks take a user info like those of the distributed centre, so an empty dictionary
    // fills that place.
    registry_.dispatch(name, std::nullopt, foundation::Dictionary{});
}

} // namespace notify
