#pragma once

// The files of this build that a device runs or installs: the hosts, the stand-in
// programs, the bundle, the injected module and its filter, the Settings entry and the
// demo applications. They are found relative to the running executable, which sits in
// the build's "bin" folder, so a moved or copied build tree works as it is.

#include "platform/foundation/Result.h"

#include <filesystem>
#include <optional>

namespace device {

struct BuildOutputs {
    std::filesystem::path settingsHost;
    std::filesystem::path springBoardHost;
    std::filesystem::path backboardd;
    std::filesystem::path killall;
    std::filesystem::path bundle;
    std::filesystem::path substrateModule;
    std::filesystem::path substrateFilter;
    std::filesystem::path settingsEntry;
    std::filesystem::path demoApplications;

    // The outputs of the build folder that holds "bin/" and the rest.
    static BuildOutputs inBuildFolder(const std::filesystem::path& buildFolder);
    // The outputs of the build that the running executable belongs to.
    static foundation::Result<BuildOutputs> ofRunningExecutable();

    // The first output that does not exist, so a half-built tree is named clearly.
    std::optional<std::filesystem::path> firstMissing() const;
};

} // namespace device
