/*
 * Requests the app list through a distributed notification and hands the answer to a single global
 * receiver. Request and answer are separate notifications, so the global is their only link, and a
 * newer receiver also gets answers to older requests.
 */
#include "prefs/applist/AppListReceiver.h"

#include "contract/Names.h"
#include "platform/notify/DistributedNotificationCenter.h"

namespace {

constexpr std::size_t smallestAcceptedList = 2;

} // namespace

std::shared_ptr<AppListReceiver> controller;

void AppListReceiver::getAppList() {
    notify::DistributedNotificationCenter::defaultCenter().postNotification(contract::appListRequest,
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
        nullptr, &handleAppListResponse, contract::appListAnswer, std::nullopt,
        notify::SuspensionBehavior::DeliverImmediately);
    // Set before the request goes out, so an answer finds this receiver and not the previous one.
    controller = std::move(receiver);
    controller->getAppList();
}

void endAppListReceiving() {
    // The observer stays registered; an answer arriving later finds no receiver and is dropped.
    controller.reset();
}
