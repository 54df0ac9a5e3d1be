#pragma once

// Installs this build into the current device root (DeviceRoot::current()), as every
// boot does: the bundle, the Settings entry that names it, the injected module and its
// filter, and the killall and backboardd stand-ins, each replacing what the root held,
// so the device always runs this build. The demo applications are installed only on
// the root's first use, so apps that the user removed or changed stay as they are.

#include "hosts/device/BuildOutputs.h"
#include "platform/foundation/Result.h"

#include <filesystem>

namespace device {

class DeviceInstallation {
public:
    // A root folder that is missing or empty has never been used.
    static bool isFirstUse(const std::filesystem::path& root);

    static foundation::Result<void> install(const BuildOutputs& build, bool withDemoApplications);
};

} // namespace device
