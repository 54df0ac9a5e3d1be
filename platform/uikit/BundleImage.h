#pragma once

// A picture of a bundle by resource name, as UIImage's imageNamed:inBundle: finds it:
// the variant for the screen's scale first ("<name>@3x.png", "<name>@2x.png"), then
// the others. A name that carries a path finds nothing, so a name taken from data never
// leaves the bundle.

#include <memory>
#include <string_view>

class UIImage;

namespace foundation {
class Bundle;
}

class BundleImage {
public:
    // "name" or "name.png" (or ".jpg"); null when the bundle has no such picture.
    static std::shared_ptr<UIImage> named(std::string_view name, const foundation::Bundle& bundle);
};
