#pragma once

// The banner options pane, with a button that asks for a test banner.

#include "prefs/framework/VLMSPSettingsController.h"

class VLMXBannerController : public VLMSPSettingsController {
public:
    static constexpr const char* testRequest = "lan.kavor.velmo/TestBanner";

    std::string_view className() const override { return "VLMXBannerController"; }
    std::string plistName() const override { return "Banner"; }

    // Asks the extension to show a sample; nothing comes back.
    void testBanner();
};
