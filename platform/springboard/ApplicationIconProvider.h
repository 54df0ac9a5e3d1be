#pragma once

// The home-screen icons of the device's applications, for UIImage's application-icon
// lookup: bundle identifier to the icon file of its app bundle in the device root. The
// SpringBoard host and the Settings host install it at start.

#include "platform/foundation/Mutex.h"
#include "platform/springboard/SBApplication.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class UIImage;

namespace springboard {

class ApplicationIconProvider {
public:
    // When two applications share an identifier, the later one's icon is used, as the
    // app list reports the later one's name.
    explicit ApplicationIconProvider(const std::vector<SBApplication>& applications);

    // Device path of the icon file; nullopt for an identifier without an app or an icon.
    std::optional<std::string> iconPathForBundleIdentifier(const std::string& bundleIdentifier) const;
    // The icon in one of UIImage's icon formats, as wide as the format says whatever the
    // file's pixels; made once per identifier and format; null when there is none.
    std::shared_ptr<UIImage> iconForBundleIdentifier(const std::string& bundleIdentifier, int format);

    // Installs a provider built from the device root's app bundles into UIImage.
    static void install();

private:
    std::map<std::string, std::string, std::less<>> iconPaths_;
    foundation::Mutex imagesMutex_;
    std::map<std::pair<std::string, int>, std::shared_ptr<UIImage>> images_ VELMO_GUARDED_BY(imagesMutex_);
};

} // namespace springboard
