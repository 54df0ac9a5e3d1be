/*
 * Finds the app bundles of both application folders, makes an SBApplication of each and serves the
 * list through one shared instance. The factory given to the runtime returns that same instance,
 * so both ways of asking meet in one object. Its list is not read again, while
 * applicationsInDeviceRoot scans anew at each call.
 */
#include "platform/springboard/SBApplicationController.h"

#include "platform/runtime/ClassRegistration.h"
#include "platform/springboard/DeviceFolder.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::string_view systemApplicationsFolder = "/Applications";
// Installed apps live one folder deeper, in a container folder named by a UUID.
constexpr std::string_view containersFolder = "/var/containers/Bundle/Application";

void appendBundlePaths(std::string_view folder, std::vector<std::string>& paths) {
    for (const std::string& name : springboard::DeviceFolder::entryNamesWithSuffix(folder, ".app"))
        paths.push_back(springboard::DeviceFolder::join(folder, name));
}

std::shared_ptr<runtime::Object> createSharedInstance() {
    return SBApplicationController::sharedInstance();
}

} // namespace

SBApplicationController::SBApplicationController(std::vector<SBApplication> applications)
    : applications_(std::move(applications)) {}

SBApplicationController::~SBApplicationController() = default;

std::shared_ptr<SBApplicationController> SBApplicationController::sharedInstance() {
    static const auto instance = std::make_shared<SBApplicationController>(applicationsInDeviceRoot());
    return instance;
}

void SBApplicationController::registerClass() {
    // The static makes the registration happen once, however often this is called.
    static const runtime::ClassRegistration<SBApplicationController> registration{
        std::string(registeredName), "NSObject", {}, &createSharedInstance};
}

std::vector<SBApplication> SBApplicationController::applicationsInDeviceRoot() {
    std::vector<std::string> bundlePaths;
    appendBundlePaths(systemApplicationsFolder, bundlePaths);
    for (const std::string& container : springboard::DeviceFolder::entryNames(containersFolder))
        appendBundlePaths(springboard::DeviceFolder::join(containersFolder, container), bundlePaths);
    // Sorted folder names do not give sorted paths: container "a" lists before "a-b", yet
    // "a-b/X.app" sorts before "a/X.app", as '-' comes before '/'.
    std::sort(bundlePaths.begin(), bundlePaths.end());

    std::vector<SBApplication> applications;
    for (std::string& bundlePath : bundlePaths) {
        // A bundle that create rejects is left out without stopping the scan.
        if (foundation::Result<SBApplication> application = SBApplication::create(std::move(bundlePath)))
            applications.push_back(std::move(*application));
    }
    return applications;
}
