/*
 * Registers a message handler for as long as the receiver lives and turns each request to open an
 * app into a journal record, a line on standard output and a notification. The handler captures
 * nothing, since openApp is static, so it holds no pointer to the receiver.
 */
#include "hosts/springboard/CompanionAppReceiver.h"

#include "platform/foundation/Recorder.h"
#include "platform/notify/CPDistributedMessagingCenter.h"
#include "platform/notify/DistributedNotificationCenter.h"

#include <cstdio>

CompanionAppReceiver::CompanionAppReceiver()
    : center_(notify::CPDistributedMessagingCenter::centerNamed(centerName)) {
    center_->runServerOnCurrentThread();
    center_->registerForMessageName(
        openAppMessage,
        [](const std::string&, const foundation::Dictionary& userInfo) { openApp(userInfo); });
}

// The centre ends its server when it goes.
CompanionAppReceiver::~CompanionAppReceiver() = default;

void CompanionAppReceiver::openApp(const foundation::Dictionary& userInfo) {
    std::optional<std::string> bundleId = userInfo.string(contract::openAppBundleIdKey);
    if (!bundleId)
        return;
    foundation::Recorder::shared().record(foundation::Recorder::kindURLOpened, *bundleId,
                                          {{"handled", true}, {"message", openAppMessage}});
    std::printf("velmo-springboard: opened %s\n", bundleId->c_str());
    // Output to a pipe is buffered in blocks; without the flush a reader might see the line much
    // later.
    std::fflush(stdout);
    notify::DistributedNotificationCenter::defaultCenter().postNotification(
        appOpenedNotification, std::nullopt, foundation::Dictionary{{"bundleId", *bundleId}}, true);
}
