#pragma once

// The entries of a folder of the device, by device path, for code that scans the
// device's app bundles and loader filters.

#include <string>
#include <string_view>
#include <vector>

namespace springboard {

class DeviceFolder {
public:
    // The names of the folder's entries, sorted; empty when the folder is missing or
    // cannot be read.
    static std::vector<std::string> entryNames(std::string_view devicePath);
    // Entry names ending in suffix (".app", ".plist"), sorted, the suffix kept.
    static std::vector<std::string> entryNamesWithSuffix(std::string_view devicePath,
                                                         std::string_view suffix);
    // "folder/name" without a doubled slash.
    static std::string join(std::string_view devicePath, std::string_view name);
};

} // namespace springboard
