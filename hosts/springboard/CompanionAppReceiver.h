#pragma once

// The receiver of the messaging centre "lan.kavor.velmo.prefs" inside SpringBoard. The
// real one is outside the system; this one answers "openAppVelmo" visibly: it records
// that the application named by "bundleId" (a string, else the message is ignored) was
// opened and announces it on the device's bus:
//
//   "lan.velmo.springboard.appOpened"    {"bundleId"}

#include "contract/Names.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>

namespace notify {
class CPDistributedMessagingCenter;
}

class CompanionAppReceiver {
public:
    static constexpr const char* centerName = contract::messagingCenterName;
    static constexpr const char* openAppMessage = contract::openAppMessage;
    static constexpr const char* appOpenedNotification = "lan.velmo.springboard.appOpened";

    // Serves from construction to destruction; main thread only.
    CompanionAppReceiver();
    ~CompanionAppReceiver();
    CompanionAppReceiver(const CompanionAppReceiver&) = delete;
    CompanionAppReceiver& operator=(const CompanionAppReceiver&) = delete;

private:
    static void openApp(const foundation::Dictionary& userInfo);

    std::shared_ptr<notify::CPDistributedMessagingCenter> center_;
};
