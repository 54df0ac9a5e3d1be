#include "hosts/device/DeviceInstallation.h"

#include "hosts/device/DemoAppIcon.h"
#include "hosts/device/DevicePaths.h"
#include "platform/foundation/DeviceRoot.h"

#include <string>
#include <system_error>

namespace device {

namespace fs = std::filesystem;
using foundation::Error;
using foundation::Result;

namespace {

Error ioError(const std::string& what, const std::error_code& error) {
    return Error{Error::Kind::Io, what + ": " + error.message()};
}

// Copies source (a file or a folder) beside the target first and then moves it into
// place, so an interrupted install never leaves half a module where the old one was.
Result<void> replaceWithCopy(const fs::path& source, std::string_view devicePath) {
    std::error_code error;
    if (!fs::exists(source, error))
        return Error{Error::Kind::Missing, "this build has no " + source.string()};
    auto target = foundation::DeviceRoot::resolve(devicePath);
    if (!target)
        return Error{Error::Kind::Invalid, "not a device path: " + std::string(devicePath)};
    fs::create_directories(target->parent_path(), error);
    if (error)
        return ioError("cannot create " + target->parent_path().string(), error);
    fs::path staging = target->parent_path() / ("." + target->filename().string() + ".installing");
    fs::remove_all(staging, error);
    fs::copy(source, staging, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error)
        return ioError("cannot copy " + source.string(), error);
    fs::remove_all(*target, error);
    if (!error)
        fs::rename(staging, *target, error);
    if (error)
        return ioError("cannot install " + target->string(), error);
    return {};
}

// Each "<Name>.app" of the build's demo folder, with an icon drawn for it.
Result<void> installDemoApplications(const fs::path& sourceFolder) {
    std::error_code error;
    fs::directory_iterator entries(sourceFolder, error);
    if (error)
        return ioError("cannot read " + sourceFolder.string(), error);
    for (const fs::directory_entry& entry : entries) {
        std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".app")
            continue;
        std::string appPath = std::string(applicationsPath) + "/" + name;
        if (auto copied = replaceWithCopy(entry.path(), appPath); !copied)
            return copied;
        auto icon = foundation::DeviceRoot::resolve(appPath + "/" + std::string(DemoAppIcon::fileName));
        if (auto drawn = DemoAppIcon::write(*icon, entry.path().stem().string()); !drawn)
            return drawn;
    }
    return {};
}

} // namespace

bool DeviceInstallation::isFirstUse(const fs::path& root) {
    std::error_code error;
    return !fs::exists(root, error) || fs::is_empty(root, error);
}

Result<void> DeviceInstallation::install(const BuildOutputs& build, bool withDemoApplications) {
    if (auto layout = foundation::DeviceRoot::createLayout(foundation::DeviceRoot::current()); !layout)
        return layout;
    const std::pair<const fs::path*, std::string_view> pieces[] = {
        {&build.bundle, bundlePath},
        {&build.settingsEntry, settingsEntryPath},
        {&build.substrateModule, substrateModulePath},
        {&build.substrateFilter, substrateFilterPath},
        {&build.killall, killallPath},
        {&build.backboardd, backboarddPath},
    };
    for (const auto& [source, devicePath] : pieces) {
        if (auto installed = replaceWithCopy(*source, devicePath); !installed)
            return installed;
    }
    if (withDemoApplications)
        return installDemoApplications(build.demoApplications);
    return {};
}

} // namespace device
