/*
 * Registers the pane's class by name at load, and turns its test button into a Darwin notification
 * that carries only its name.
 */
#include "prefs/root/VLMXBannerController.h"

#include "platform/notify/DarwinNotificationCenter.h"
#include "platform/runtime/ClassRegistration.h"

namespace {
const runtime::ClassRegistration<VLMXBannerController> registration{
    "VLMXBannerController", "VLMSPSettingsController", {{"testBanner", &VLMXBannerController::testBanner}}};
}

void VLMXBannerController::testBanner() {
    notify::DarwinNotificationCenter::shared().postNotification(testRequest);
}
