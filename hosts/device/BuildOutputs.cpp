/*
 * Derives the paths of a build's outputs from one folder and can check that they exist. The paths
 * are composed without touching the disk, so a missing output shows up only when firstMissing is
 * called.
 */
#include "hosts/device/BuildOutputs.h"

#include <system_error>

namespace device {

namespace fs = std::filesystem;

BuildOutputs BuildOutputs::inBuildFolder(const fs::path& buildFolder) {
    fs::path programs = buildFolder / "bin";
    fs::path deviceFiles = buildFolder / "device-files";
    return BuildOutputs{
        .settingsHost = programs / "velmo-settings",
        .springBoardHost = programs / "velmo-springboard",
        .backboardd = programs / "velmo-backboardd",
        .killall = programs / "velmo-killall",
        .bundle = buildFolder / "bundle" / "VelmoPrefs.bundle",
        .substrateModule = buildFolder / "substrate" / "VelmoApplist.dylib",
        .substrateFilter = buildFolder / "substrate" / "VelmoApplist.plist",
        .settingsEntry = deviceFiles / "VelmoPrefs.plist",
        .demoApplications = deviceFiles / "demo",
    };
}

foundation::Result<BuildOutputs> BuildOutputs::ofRunningExecutable() {
    std::error_code error;
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return foundation::Error{foundation::Error::Kind::Io,
                                 "cannot find the running program: " + error.message()};
    // Two steps up from the program: /work/build/bin/velmo-settings gives /work/build/bin, then
    // /work/build.
    return inBuildFolder(executable.parent_path().parent_path());
}

std::optional<fs::path> BuildOutputs::firstMissing() const {
    // A path added to the struct must be added here too, or its absence goes unreported. The order
    // decides which of several missing outputs is named.
    for (const fs::path* output : {&settingsHost, &springBoardHost, &backboardd, &killall, &bundle,
                                   &substrateModule, &substrateFilter, &settingsEntry, &demoApplications}) {
        // With an error code exists does not throw, and a path that cannot be examined counts as
        // missing.
        std::error_code error;
        if (!fs::exists(*output, error))
            return *output;
    }
    return std::nullopt;
}

} // namespace device
