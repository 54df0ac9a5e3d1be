#include "prefs/root/MaintenanceActions.h"

#include "platform/foundation/PropertyListFile.h"
#include "platform/notify/CPDistributedMessagingCenter.h"
#include "platform/notify/RocketBootstrap.h"

void MaintenanceActions::openCompanionApp() {
    foundation::Dictionary userInfo{{bundleIdKey, companionAppIdentifier}};
    auto center = notify::CPDistributedMessagingCenter::centerNamed(messagingCenterName);
    notify::rocketbootstrap_distributedmessagingcenter_apply(center);
    center->sendMessageName(openAppMessage, userInfo);
}

foundation::Result<void> MaintenanceActions::clearFilteredNotifications() {
    return foundation::PropertyListFile::write(
        notificationStorePath, foundation::Dictionary{{notificationsKey, foundation::Array()}});
}
