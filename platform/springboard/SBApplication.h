#pragma once

// One installed application as SpringBoard knows it: its bundle folder, identifier,
// display name and home-screen icon file. Identifier and name may be missing, as they
// can be on a device; whoever lists applications decides what that means.

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>

class SBApplication {
public:
    // The app bundle at bundlePath, a device path ("/Applications/Mail.app"). An error
    // when its Info.plist is missing or not a property list with a dictionary at its
    // root, or when CFBundleIdentifier is there with a type other than text. Names and
    // icon entries that do not fit are ignored.
    static foundation::Result<SBApplication> create(std::string bundlePath);

    SBApplication(std::string bundlePath, std::optional<std::string> bundleIdentifier,
                  std::optional<std::string> displayName, std::optional<std::string> iconPath = std::nullopt);

    const std::string& bundlePath() const { return bundlePath_; }
    const std::optional<std::string>& bundleIdentifier() const { return bundleIdentifier_; }
    // CFBundleDisplayName, else CFBundleName, each from the bundle's InfoPlist.strings
    // in the device's language (else English) before the Info.plist's own.
    const std::optional<std::string>& displayName() const { return displayName_; }
    // Device path of the largest icon file the Info.plist names (CFBundleIcons,
    // CFBundleIconFiles, CFBundleIconFile), else of the largest "AppIcon*.png" or
    // "Icon*.png" in the bundle; nullopt when there is none.
    const std::optional<std::string>& iconPath() const { return iconPath_; }

private:
    std::string bundlePath_;
    std::optional<std::string> bundleIdentifier_;
    std::optional<std::string> displayName_;
    std::optional<std::string> iconPath_;
};
