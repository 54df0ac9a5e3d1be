#pragma once

// The device's global preferences, kept for every app in
// "/var/mobile/Library/Preferences/.GlobalPreferences.plist"; here the languages the user
// prefers, most preferred first ("AppleLanguages"), as Settings stores them.

#include "platform/foundation/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace foundation {

class GlobalPreferences {
public:
    static constexpr const char* path = "/var/mobile/Library/Preferences/.GlobalPreferences.plist";

    // The stored languages (text entries only); empty when the file or the list is missing
    // or of another type.
    static std::vector<std::string> preferredLanguages();
    // Puts `language` first, keeping the other languages after it and every other key.
    static Result<void> setPreferredLanguage(std::string_view language);
};

} // namespace foundation
