/*
 * Answers icon requests from two maps: identifier to icon path, filled in the constructor and only
 * read afterwards, and finished images, filled on demand under imagesMutex_. A request looks up
 * the path first and gives null without one, so an unknown identifier adds no image entry.
 */
#include "platform/springboard/ApplicationIconProvider.h"

#include "platform/foundation/MutexLocker.h"
#include "platform/springboard/SBApplicationController.h"
#include "platform/uikit/UIImage.h"

namespace springboard {

ApplicationIconProvider::ApplicationIconProvider(const std::vector<SBApplication>& applications) {
    for (const SBApplication& application : applications) {
        // A later duplicate without an icon adds nothing here, so the earlier application's path
        // stays.
        if (application.bundleIdentifier() && application.iconPath())
            iconPaths_.insert_or_assign(*application.bundleIdentifier(), *application.iconPath());
    }
}

std::optional<std::string>
ApplicationIconProvider::iconPathForBundleIdentifier(const std::string& bundleIdentifier) const {
    auto found = iconPaths_.find(bundleIdentifier);
    if (found == iconPaths_.end())
        return std::nullopt;
    return found->second;
}

std::shared_ptr<UIImage> ApplicationIconProvider::iconForBundleIdentifier(const std::string& bundleIdentifier,
                                                                          int format) {
    std::optional<std::string> path = iconPathForBundleIdentifier(bundleIdentifier);
    if (!path)
        return nullptr;
    // One image per icon, so reloading a table does not hand the display new images.
    foundation::MutexLocker lock(imagesMutex_);
    // The first request adds an empty entry. If the file gives no image the entry stays null, and
    // the next request tries the file again.
    std::shared_ptr<UIImage>& image = images_[{bundleIdentifier, format}];
    if (!image) {
        if (auto file = UIImage::imageWithContentsOfFile(*path))
            image = UIImage::applicationIconWithWidth(*file, UIImage::pointsOfIconFormat(format));
    }
    return image;
}

void ApplicationIconProvider::install() {
    auto provider =
        std::make_shared<ApplicationIconProvider>(SBApplicationController::applicationsInDeviceRoot());
    // The captured shared pointer keeps the provider alive after install returns; the third
    // argument is ignored.
    UIImage::setApplicationIconProvider([provider](const std::string& bundleIdentifier, int format, double) {
        return provider->iconForBundleIdentifier(bundleIdentifier, format);
    });
}

} // namespace springboard
