#pragma once

// The pane of how a notification looks: background, blur, corners, icon and text.

#include "prefs/framework/VLMSPSettingsController.h"

class VLMXDisplayController : public VLMSPSettingsController {
public:
    std::string_view className() const override { return "VLMXDisplayController"; }
    std::string plistName() const override { return "Display"; }
};
