/*
 * Empties a stopped device's root once three checks have passed, in this order: the arguments,
 * that the folder is a device root, and the lock a running device holds. Nothing is reset if one
 * of them fails. The exit status is 64 for wrong usage, 1 for a refusal or a failed reset and 0 on
 * success.
 */
#include "hosts/velmo/ResetCommand.h"

#include "hosts/device/DevicePaths.h"
#include "hosts/device/DeviceReset.h"
#include "hosts/velmo/CommandLine.h"
#include "hosts/velmo/DeviceLock.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FolderHandle.h"

#include <cstdio>

namespace launcher::resetcommand {

namespace fs = std::filesystem;

int main(const std::vector<std::string>& arguments) {
    CommandLine commandLine(arguments);
    auto root = commandLine.takeRoot();
    bool keepApplications = commandLine.takeFlag("--keep-apps");
    // The known options have been taken out by now, so a word still left is an unknown one and is
    // refused.
    if (!root || !commandLine.words().empty()) {
        std::fprintf(stderr, "usage: velmo reset [--root DIR] [--keep-apps]\n");
        return 64;
    }
    // Before the lock, which would make the file that marks a device root.
    if (!device::devicereset::isDeviceRoot(*root)) {
        std::fprintf(stderr, "velmo reset: %s\n", device::devicereset::notADeviceRoot(*root).message.c_str());
        return 1;
    }
    // Held while the root is emptied, so no device boots in it meanwhile.
    foundation::DeviceRoot::setCurrent(*root);
    // The folder is looked up in the root made current just above, so that call must stay first. A
    // folder that cannot be opened becomes a failed lock, and one check below covers both.
    auto runFolder = foundation::FolderHandle::inDeviceRoot(device::runFolderPath);
    auto lock = runFolder ? DeviceLock::acquire(*runFolder, fs::path(device::lockPath).filename().string())
                          : foundation::Result<DeviceLock>(runFolder.error());
    if (!lock) {
        std::fprintf(stderr, "velmo reset: the device at %s is running; stop it first (Ctrl-C)\n",
                     root->c_str());
        return 1;
    }
    if (auto reset = device::devicereset::reset(*root, keepApplications); !reset) {
        std::fprintf(stderr, "velmo reset: %s\n", reset.error().message.c_str());
        return 1;
    }
    std::fprintf(stderr, "velmo reset: %s is like new%s; the next velmo run installs it afresh\n",
                 root->c_str(), keepApplications ? " but for its apps" : "");
    return 0;
}

} // namespace launcher::resetcommand
