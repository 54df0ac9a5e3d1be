#pragma once

// A device root for the benchmark: a given number of app bundles with names in Latin
// and Han script, and the VelmoApplist module with its filter, so that the SpringBoard
// host answers with exactly appList().

#include "platform/foundation/Value.h"

#include <cstddef>
#include <filesystem>

class GeneratedDevice {
public:
    // The application list of count generated apps, as the responder reports it.
    static foundation::Dictionary appList(std::size_t count);

    // Lays out a device root in folder with the apps of appList(count) and the module.
    static bool install(const std::filesystem::path& folder, std::size_t count);
};
