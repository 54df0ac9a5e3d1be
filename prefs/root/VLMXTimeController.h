#pragma once

// The pane of how a notification's time is shown.

#include "prefs/framework/VLMSPSettingsController.h"

class VLMXTimeController : public VLMSPSettingsController {
public:
    std::string_view className() const override { return "VLMXTimeController"; }
    std::string plistName() const override { return "Time"; }
};
