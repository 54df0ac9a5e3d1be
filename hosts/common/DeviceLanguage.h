#pragma once

// The languages the device's user interface offers ("en", "zh-Hans") and the one it shows:
// the first of the user's preferred languages (the global preferences) that it offers,
// else English. A device may store a language with its region ("zh-Hans-CN", "en-GB").

#include "platform/foundation/Result.h"

#include <optional>
#include <string>
#include <string_view>

namespace devicelanguage {

bool isOffered(std::string_view language);
// The offered language a preferred-language tag stands for: the tag itself or the
// language it is a regional form of; nullopt for any other.
std::optional<std::string> offeredFor(std::string_view tag);
std::string current();
// Makes an offered language the user's first; refused for any other.
foundation::Result<void> choose(std::string_view language);

} // namespace devicelanguage
