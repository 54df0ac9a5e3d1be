#pragma once

// The lock-screen options pane, with a button that asks for a test notification.

#include "prefs/framework/VLMSPSettingsController.h"

class VLMXLSController : public VLMSPSettingsController {
public:
    static constexpr const char* testRequest = "lan.kavor.velmo/TestNotifications";

    std::string_view className() const override { return "VLMXLSController"; }
    std::string plistName() const override { return "LockScreen"; }

    // Asks the extension to show a sample; nothing comes back.
    void testNotification();
};
