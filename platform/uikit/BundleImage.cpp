/*
 * Finds a picture by probing the bundle with each scale suffix in turn and returning the first
 * file that both exists and loads, else null.
 */
#include "platform/uikit/BundleImage.h"

#include "platform/foundation/Bundle.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"

#include <array>
#include <string>

namespace {

// The scale suffixes to try, the screen's own first.
std::array<std::string_view, 3> scaleSuffixes() {
    const double scale = UIScreen::mainScreen().scale();
    if (scale >= 3)
        return {"@3x", "@2x", ""};
    if (scale >= 2)
        return {"@2x", "@3x", ""};
    return {"", "@2x", "@3x"};
}

} // namespace

std::shared_ptr<UIImage> BundleImage::named(std::string_view name, const foundation::Bundle& bundle) {
    std::string_view type = "png";
    for (std::string_view extension : {".png", ".jpg"}) {
        if (name.ends_with(extension)) {
            name.remove_suffix(extension.size());
            type = extension.substr(1);
        }
    }
    for (std::string_view suffix : scaleSuffixes()) {
        auto path = bundle.pathForResource(std::string(name) + std::string(suffix), type);
        // A file that exists but gives no image does not end the search. At scale 2, "icon.jpg" is
        // sought as icon@2x, icon@3x and then icon, each with type jpg.
        if (auto image = path ? UIImage::imageWithContentsOfHostFile(*path) : nullptr)
            return image;
    }
    return nullptr;
}
