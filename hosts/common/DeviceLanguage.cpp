/*
 * Maps the user's stored language tags onto the short list of languages the interface offers.
 * Reading accepts regional forms, while choosing accepts only an exact entry of the list, so a
 * regional tag passed to choose is refused.
 */
#include "hosts/common/DeviceLanguage.h"

#include "platform/foundation/GlobalPreferences.h"

#include <array>

namespace devicelanguage {

namespace {

constexpr std::string_view english = "en";
constexpr std::array<std::string_view, 2> offeredLanguages = {english, "zh-Hans"};

} // namespace

bool isOffered(std::string_view language) {
    for (std::string_view offered : offeredLanguages) {
        if (language == offered)
            return true;
    }
    return false;
}

std::optional<std::string> offeredFor(std::string_view tag) {
    for (std::string_view offered : offeredLanguages) {
        // The hyphen must follow directly: "en-GB" gives "en", but "eng" gives nothing, and
        // neither "zh" nor "zh-Hant" gives "zh-Hans".
        if (tag == offered || (tag.starts_with(offered) && tag.substr(offered.size()).starts_with('-')))
            return std::string(offered);
    }
    return std::nullopt;
}

std::string current() {
    for (const std::string& preferred : foundation::GlobalPreferences::preferredLanguages()) {
        if (auto offered = offeredFor(preferred))
            return *offered;
    }
    return std::string(english);
}

foundation::Result<void> choose(std::string_view language) {
    if (!isOffered(language))
        return foundation::Error{foundation::Error::Kind::Invalid, "the device offers en and zh-Hans"};
    return foundation::GlobalPreferences::setPreferredLanguage(language);
}

} // namespace devicelanguage
