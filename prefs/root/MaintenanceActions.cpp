/*
 * Two fixed actions: one sends a message to a named messaging centre and hears nothing back, the
 * other writes a near-empty property list over a store and returns how that went.
 */
#include "prefs/root/MaintenanceActions.h"

#include "platform/foundation/PropertyListFile.h"
#include "platform/notify/CPDistributedMessagingCenter.h"
#include "platform/notify/RocketBootstrap.h"

namespace maintenanceactions {

void openCompanionApp() {
    foundation::Dictionary userInfo{{bundleIdKey, companionAppIdentifier}};
    auto center = notify::CPDistributedMessagingCenter::centerNamed(messagingCenterName);
    // Applied before the send, since the message leaves through this same centre object.
    notify::rocketbootstrap_distributedmessagingcenter_apply(center);
    center->sendMessageName(openAppMessage, userInfo);
}

foundation::Result<void> clearFilteredNotifications() {
    return foundation::PropertyListFile::write(
        notificationStorePath, foundation::Dictionary{{notificationsKey, foundation::Array()}});
}

} // namespace maintenanceactions
