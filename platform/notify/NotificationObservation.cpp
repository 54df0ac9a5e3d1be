/*
 * Ends the observer's registrations in the Darwin and the distributed centre; each is told
 * separately, with the same address.
 */
#include "platform/notify/NotificationObservation.h"

#include "platform/notify/DarwinNotificationCenter.h"
#include "platform/notify/DistributedNotificationCenter.h"

namespace notify {

NotificationObservation::~NotificationObservation() {
    DarwinNotificationCenter::shared().removeObserver(observer_);
    DistributedNotificationCenter::defaultCenter().removeObserver(observer_);
}

} // namespace notify
