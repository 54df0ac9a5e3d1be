#pragma once

// What the root pane's maintenance rows do outside the settings: ask the receiver of the
// messaging centre to open the companion application, and empty the store of filtered
// notifications that outside components keep.

#include "platform/foundation/Result.h"

class MaintenanceActions {
public:
    static constexpr const char* messagingCenterName = "lan.kavor.velmo.prefs";
    static constexpr const char* openAppMessage = "openAppVelmo";
    static constexpr const char* bundleIdKey = "bundleId";
    static constexpr const char* companionAppIdentifier = "lan.kavor.velmoapp";
    static constexpr const char* notificationStorePath =
        "/var/mobile/Library/Preferences/lan.kavor.velmo.notifications.plist";
    static constexpr const char* notificationsKey = "notifications";

    // Sends "openAppVelmo" with {"bundleId": "lan.kavor.velmoapp"}, one way, through the
    // sandbox bridge. Without a receiver the message is lost.
    static void openCompanionApp();
    // Replaces the whole store with {"notifications": []}, creating it when missing; an
    // error when the write failed.
    static foundation::Result<void> clearFilteredNotifications();
};
