#pragma once

// Installs another preference bundle into the current device root, as a tweak's package
// would: a folder made only of specifier files, string tables and pictures (no code, so
// nothing of it is ever loaded as a module) goes to "/Library/PreferenceBundles/
// <name>.bundle", and its Settings entry to "/Library/PreferenceLoader/Preferences/
// <name>.plist". The entry is the folder's "entry.plist", else a file of the folder that
// holds an "entry" with the pane's "items" (the entry's own name then names the bundle),
// else one made for its "Root.plist" (label from Info.plist or the folder's name, icon
// from "icon.png").

#include "platform/foundation/Result.h"

#include <filesystem>
#include <string>

namespace device::bundleinstallation {

// The installed bundle's name.
foundation::Result<std::string> install(const std::filesystem::path& folder);

} // namespace device::bundleinstallation
