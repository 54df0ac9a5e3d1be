#include "prefs/framework/Localization.h"

#include "platform/foundation/Bundle.h"

namespace localization {

std::string string(std::string_view key) {
    // NOTE: The bundle is looked up on every call, so a test that changes the device
    // root or the language sees the change at once; the texts are needed only when an
    // alert or a bar button is made.
    auto bundle = foundation::Bundle::atDevicePath(bundlePath);
    return bundle ? bundle->localizedString(key, table) : std::string(key);
}

} // namespace localization
