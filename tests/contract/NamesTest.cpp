#include "contract/Names.h"

#include <gtest/gtest.h>
#include <string_view>

namespace {

// Written out once more, by hand: what the installed module, the extension and the files
// already on a device spell. A slip in either list fails here.
struct Expected {
    const char* name;
    std::string_view actual;
    std::string_view literal;
};

TEST(ContractNames, AreTheSpellingsTheOutsideWorldUses) {
    const Expected names[] = {
        {"app-list request", contract::appListRequest, "lan.kavor.velmo.getapps"},
        {"app-list answer", contract::appListAnswer, "lan.kavor.velmo.setapps"},
        {"preset", contract::presetNotification, "lan.kavor.velmo.callback.fromserver"},
        {"banner", contract::bannerNotification, "lan.velmo.springboard.banner"},
        {"colour announcement", contract::userDefaultsAnnouncement, "lan.kavor.prefs.userdefaults"},
        {"messaging centre", contract::messagingCenterName, "lan.kavor.velmo.prefs"},
        {"open-app message", contract::openAppMessage, "openAppVelmo"},
        {"open-app key", contract::openAppBundleIdKey, "bundleId"},
        {"preferences", contract::preferencesFile,
         "/var/mobile/Library/Preferences/lan.kavor.velmo.prefs.plist"},
        {"replacements", contract::replacementsFile,
         "/var/mobile/Library/Preferences/lan.kavor.velmo.replace.plist"},
        {"keywords", contract::keywordsFile,
         "/var/mobile/Library/Preferences/lan.kavor.velmo.dndkeywords.plist"},
        {"base", contract::baseFile, "/var/mobile/Library/Preferences/lan.kavor.velmo.base.plist"},
        {"preset copy", contract::presetCopyFile,
         "/var/mobile/Library/Preferences/lan.kavor.velmo.server.plist"},
        {"notification store", contract::notificationStoreFile,
         "/var/mobile/Library/Preferences/lan.kavor.velmo.notifications.plist"},
    };
    for (const Expected& expected : names)
        EXPECT_EQ(expected.actual, expected.literal) << expected.name;
}

} // namespace
