#pragma once

// What the root pane's maintenance rows do outside the settings: ask the receiver of the
// messaging centre to open the companion application, and empty the store of filtered
// notifications that outside components keep.

#include "contract/Names.h"
#include "platform/foundation/Result.h"

namespace maintenanceactions {

inline constexpr const char* messagingCenterName = contract::messagingCenterName;
inline constexpr const char* openAppMessage = contract::openAppMessage;
inline constexpr const char* bundleIdKey = contract::openAppBundleIdKey;
inline constexpr const char* companionAppIdentifier = "lan.kavor.velmoapp";
inline constexpr const char* notificationStorePath = contract::notificationStoreFile;
inline constexpr const char* notificationsKey = "notifications";

// Sends "openAppVelmo" with {"bundleId": "lan.kavor.velmoapp"}, one way, through the
// sandbox bridge. Without a receiver the message is lost.
void openCompanionApp();
// Replaces the whole store with {"notifications": []}, creating it when missing; an
// error when the write failed.
foundation::Result<void> clearFilteredNotifications();

} // namespace maintenanceactions
