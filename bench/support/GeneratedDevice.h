#pragma once

// A device root for the benchmarks: a given number of app bundles with names in Latin
// and Han script, so that SpringBoard lists exactly appList().

#include "platform/foundation/Value.h"

#include <cstddef>
#include <filesystem>
#include <string>

class GeneratedDevice {
public:
    static constexpr std::size_t defaultAppCount = 2000;

    // The bundle identifier of the generated app of that index.
    static std::string identifierOf(std::size_t index);
    // The application list of count generated apps, as the responder reports it.
    static foundation::Dictionary appList(std::size_t count);

    // Lays out a device root in folder with the apps of appList(count).
    static bool installApps(const std::filesystem::path& folder, std::size_t count);
};
