/*
 * Registers the pane's class by name at load, and turns its test button into a Darwin notification
 * that carries only its name.
 */
#include "prefs/root/VLMXLSController.h"

#include "platform/notify/DarwinNotificationCenter.h"
#include "platform/runtime/ClassRegistration.h"

namespace {
const runtime::ClassRegistration<VLMXLSController> registration{
    "VLMXLSController",
    "VLMSPSettingsController",
    {{"testNotification", &VLMXLSController::testNotification}}};
}

void VLMXLSController::testNotification() {
    notify::DarwinNotificationCenter::shared().postNotification(testRequest);
}
