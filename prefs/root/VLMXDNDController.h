#pragma once

// The pane of what may pass while Do Not Disturb is on.

#include "prefs/framework/VLMSPSettingsController.h"

class VLMXDNDController : public VLMSPSettingsController {
public:
    std::string_view className() const override { return "VLMXDNDController"; }
    std::string plistName() const override { return "DNDAllow"; }
};
