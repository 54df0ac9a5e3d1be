#pragma once

// Installs this build into the current device root (DeviceRoot::current()), as every
// boot does: the bundle, the Settings entry that names it, the injected module and its
// filter, and the killall and backboardd stand-ins, each replacing what the root held,
// so the device always runs this build. The demo applications are installed only on
// the root's first use, so apps that the user removed or changed stay as they are.

#include "hosts/device/BuildOutputs.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/TrustedCode.h"

#include <filesystem>
#include <string_view>

namespace device::deviceinstallation {

// A root folder that is missing, empty, or holds nothing but the launcher's lock file
// (as `velmo reset` leaves it) is used as if for the first time.
bool isFirstUse(const std::filesystem::path& root);

// The result records the modules it installed (the bundle's and the injected one) by
// device path and content: the only code the hosts will load.
foundation::Result<foundation::TrustedCode> install(const BuildOutputs& build, bool withDemoApplications);

// Puts a copy of source (a file, or a folder with its links copied as links) at
// devicePath in the current root, replacing what is there. The folders on the way are
// resolved inside the root, as if it were "/"; the last component is never followed:
// a link there is replaced itself, and what it leads to stays as it is. The copy is
// made beside the target, inside the root, and swapped in whole. A path that cannot
// be installed safely (a file or a link in the way that appeared meanwhile, a link
// loop) is an error that names it and leaves what the root held.
foundation::Result<void> installCopy(const std::filesystem::path& source, std::string_view devicePath);

} // namespace device::deviceinstallation
