#pragma once

// Takes a stopped device root back to the state of a new one: everything in it but the
// launcher's lock file goes (preferences, the journal, uploads, the installed pieces, the
// apps), so the next boot installs the bundle and the demo apps as on first use. With
// keepApplications the apps stay as they are, and the next boot leaves them so. Only a folder that `velmo
// run` has used (it holds the launcher's lock file) is reset; links are removed, never
// followed.

#include "platform/foundation/Result.h"

#include <filesystem>

namespace device::devicereset {

// The caller holds the root's lock, so no device runs in it meanwhile.
foundation::Result<void> reset(const std::filesystem::path& root, bool keepApplications);
// Whether the folder is a device root that `velmo run` has used, and the error when not.
bool isDeviceRoot(const std::filesystem::path& root);
foundation::Error notADeviceRoot(const std::filesystem::path& root);

} // namespace device::devicereset
