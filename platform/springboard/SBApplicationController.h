#pragma once

// SpringBoard's list of installed applications, built from the app bundles of the
// device root: "/Applications/*.app" and "/var/containers/Bundle/Application/*/*.app".
// Code injected into SpringBoard does not link against it; it looks the class up by
// name through the runtime, where creating it by name gives the shared instance, as
// +sharedInstance does.

#include "platform/runtime/Object.h"
#include "platform/springboard/SBApplication.h"

#include <memory>
#include <string_view>
#include <vector>

class SBApplicationController final : public runtime::Object {
public:
    static constexpr std::string_view registeredName = "SBApplicationController";

    explicit SBApplicationController(std::vector<SBApplication> applications);
    // Out of line, so the class's type information lives in this library alone.
    ~SBApplicationController() override;

    // Built from the device root at first use; the list is kept for the process's life.
    static std::shared_ptr<SBApplicationController> sharedInstance();
    // Makes the class known to the runtime by name. Only the SpringBoard host calls it,
    // so in every other process the class is missing, as it is outside SpringBoard.
    static void registerClass();

    // Every app bundle of the device root whose Info.plist fits (see SBApplication),
    // sorted by bundle path; apps without a name or an identifier are kept.
    static std::vector<SBApplication> applicationsInDeviceRoot();

    const std::vector<SBApplication>& allApplications() const { return applications_; }

    std::string_view className() const override { return registeredName; }

private:
    std::vector<SBApplication> applications_;
};
