#pragma once

// The label lookup of the bundle: every text the panes show in code comes from the
// installed bundle's "Root" string table, in the device's language, with the key itself
// as the text when nothing else has it.

#include <string>
#include <string_view>

namespace localization {

inline constexpr const char* bundlePath = "/Library/PreferenceBundles/VelmoPrefs.bundle";
inline constexpr const char* table = "Root";

std::string string(std::string_view key);

} // namespace localization
