#include "prefs/applist/AppListReceiver.h"

#include "platform/notify/DistributedNotificationCenter.h"

namespace {

constexpr std::string_view notificationPrefix = "lan.kavor.velmo";
constexpr std::size_t smallestAcceptedList = 2;

std::string notificationName(std::string_view suffix) {
    return std::string(notificationPrefix) + std::string(suffix);
}

} // namespace

std::shared_ptr<AppListReceiver> controller;

void AppListReceiver::getAppList() {
    notify::DistributedNotificationCenter::defaultCenter().postNotification(notificationName(".getapps"),
                                                                            std::nullopt, std::nullopt, true);
}

void handleAppListResponse(void*, const std::string&, const std::optional<std::string>&,
                           const foundation::Dictionary& userInfo) {
    if (userInfo.size() < smallestAcceptedList)
        return;
    // A local reference, so a receiver that creates the next one inside the call stays alive.
    if (std::shared_ptr<AppListReceiver> receiver = controller)
        receiver->recieveAppList(userInfo);
}

void becomeAppListReceiver(std::shared_ptr<AppListReceiver> receiver) {
    notify::DistributedNotificationCenter::defaultCenter().addObserver(
        nullptr, &handleAppListResponse, notificationName(".setapps"), std::nullopt,
        notify::SuspensionBehavior::DeliverImmediately);
    controller = std::move(receiver);
    controller->getAppList();
}

void endAppListReceiving() {
    controller.reset();
}
