#pragma once

// The names both sides of the device's messages and files agree on: the bundle and the module
// in SpringBoard, the bundle and SpringBoard's messaging centre, the notification extension and
// Settings, and the files the bundle stores for the extension. Plain constants, so the module
// and the hosts include them without linking anything of the bundle. The spellings are what the
// installed module, the extension and the files on a device already use: never change one.

namespace contract {

// The bundle asks on the distributed centre; the module answers with {bundle id: name}.
inline constexpr const char* appListRequest = "lan.kavor.velmo.getapps";
inline constexpr const char* appListAnswer = "lan.kavor.velmo.setapps";

// A preset dictionary, posted to Settings by the preset server's side.
inline constexpr const char* presetNotification = "lan.kavor.velmo.callback.fromserver";

// A banner the extension shows, with "title", "message" and "request".
inline constexpr const char* bannerNotification = "lan.velmo.springboard.banner";

// The bundle's colour writes, announced to the extension.
inline constexpr const char* userDefaultsAnnouncement = "lan.kavor.prefs.userdefaults";

// SpringBoard's messaging centre and the bundle's one message to it, {"bundleId": id}.
inline constexpr const char* messagingCenterName = "lan.kavor.velmo.prefs";
inline constexpr const char* openAppMessage = "openAppVelmo";
inline constexpr const char* openAppBundleIdKey = "bundleId";

// The stored files. The extension reads the first three.
inline constexpr const char* preferencesFile = "/var/mobile/Library/Preferences/lan.kavor.velmo.prefs.plist";
inline constexpr const char* replacementsFile =
    "/var/mobile/Library/Preferences/lan.kavor.velmo.replace.plist";
inline constexpr const char* keywordsFile =
    "/var/mobile/Library/Preferences/lan.kavor.velmo.dndkeywords.plist";
inline constexpr const char* baseFile = "/var/mobile/Library/Preferences/lan.kavor.velmo.base.plist";
inline constexpr const char* presetCopyFile = "/var/mobile/Library/Preferences/lan.kavor.velmo.server.plist";
inline constexpr const char* notificationStoreFile =
    "/var/mobile/Library/Preferences/lan.kavor.velmo.notifications.plist";

} // namespace contract
