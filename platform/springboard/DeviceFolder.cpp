/*
 * Lists device folders by resolving the device path to a host path and walking that, with trouble
 * reported through an error code.
 */
#include "platform/springboard/DeviceFolder.h"

#include "platform/foundation/DeviceRoot.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace springboard {

namespace fs = std::filesystem;

std::vector<std::string> DeviceFolder::entryNames(std::string_view devicePath) {
    std::vector<std::string> names;
    std::optional<fs::path> folder = foundation::DeviceRoot::resolve(devicePath);
    if (!folder)
        return names;
    std::error_code error;
    fs::directory_iterator entry(*folder, error);
    // A failed open or step ends the loop; names read before it are still returned.
    for (; !error && entry != fs::directory_iterator(); entry.increment(error))
        names.push_back(entry->path().filename().string());
    // Directory iteration has no defined order, so callers depend on this sort for theirs.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> DeviceFolder::entryNamesWithSuffix(std::string_view devicePath,
                                                            std::string_view suffix) {
    std::vector<std::string> names = entryNames(devicePath);
    std::erase_if(names, [&](const std::string& name) {
        // The size test also drops a bare suffix: ".app" goes, "A.app" with 5 characters against 4
        // stays.
        return name.size() <= suffix.size() || !name.ends_with(suffix);
    });
    return names;
}

std::string DeviceFolder::join(std::string_view devicePath, std::string_view name) {
    std::string joined(devicePath);
    if (!joined.ends_with('/'))
        joined += '/';
    joined += name;
    return joined;
}

} // namespace springboard
