/*
 * Puts the build's files into the device root and then reports which modules were put there. Each
 * piece takes the same path: its device path is split into folder and name, the source is copied
 * under a temporary name in that folder, and the copy is swapped into place. Writes go through
 * folder handles opened inside the root rather than through host paths. Modules are recorded last,
 * because their names and contents are read from the installed copies.
 */
#include "hosts/device/DeviceInstallation.h"

#include "hosts/device/DemoAppIcon.h"
#include "hosts/device/DevicePaths.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/FolderHandle.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace device::deviceinstallation {

namespace fs = std::filesystem;
using foundation::Error;
using foundation::FolderHandle;
using foundation::Result;

namespace {

struct Placement {
    std::string folder; // a device path
    std::string name;   // one component
};

std::optional<Placement> placementOf(std::string_view devicePath) {
    // Splits at the last slash: "/usr/bin/killall" gives "/usr/bin" and "killall", while
    // "/Applications" leaves an empty folder that becomes "/". An empty path has no slash, so the
    // test below returns before front() could read it.
    std::size_t slash = devicePath.rfind('/');
    if (slash == std::string_view::npos || devicePath.front() != '/')
        return std::nullopt;
    Placement placement{std::string(devicePath.substr(0, slash)), std::string(devicePath.substr(slash + 1))};
    if (placement.folder.empty())
        placement.folder = "/";
    if (!foundation::DeviceRoot::isPlainFileName(placement.name))
        return std::nullopt;
    return placement;
}

// Copies source as the new entry `name` of folder: a folder with everything in it, a
// file with its permission bits, a link as a link. Nothing is made through a link.
Result<void> copyEntry(const fs::path& source, const FolderHandle& folder, const std::string& name) {
    struct stat status {};
    if (::lstat(source.c_str(), &status) != 0)
        return Error{Error::Kind::Io, "cannot read " + source.string() + ": " + std::strerror(errno)};
    if (S_ISREG(status.st_mode))
        return foundation::FileSystem::createCopy(source, folder, name);
    if (S_ISLNK(status.st_mode)) {
        std::error_code error;
        // The link's target is copied as text, so a relative target is resolved from the link's
        // new place.
        fs::path target = fs::read_symlink(source, error);
        if (error || ::symlinkat(target.c_str(), folder.descriptor(), name.c_str()) != 0)
            return Error{Error::Kind::Io, "cannot copy the link " + source.string()};
        return {};
    }
    if (!S_ISDIR(status.st_mode))
        return Error{Error::Kind::Invalid, source.string() + " is neither a file nor a folder"};
    // The mask keeps the nine permission bits and drops setuid, setgid and sticky. The handle
    // returned is what the recursion writes into, so children are placed in this very folder.
    auto copy = folder.createSubfolder(name, status.st_mode & 0777);
    if (!copy)
        return copy.error();
    std::error_code error;
    // Advancing with increment(error) reports a failed read through error instead of throwing.
    // Such a failure ends the loop, and the check after it keeps a partly read folder from passing
    // as a full copy.
    for (fs::directory_iterator entry(source, error), end; !error && entry != end; entry.increment(error)) {
        if (auto copied = copyEntry(entry->path(), *copy, entry->path().filename().string()); !copied)
            return copied;
    }
    if (error)
        return Error{Error::Kind::Io, "cannot read " + source.string() + ": " + error.message()};
    return {};
}

// Each "<Name>.app" of the build's demo folder, with an icon drawn for it.
Result<void> installDemoApplications(const fs::path& sourceFolder) {
    std::error_code error;
    fs::directory_iterator entries(sourceFolder, error);
    if (error)
        return Error{Error::Kind::Io, "cannot read " + sourceFolder.string() + ": " + error.message()};
    for (const fs::directory_entry& entry : entries) {
        if (entry.path().extension() != ".app")
            continue;
        std::string appPath = std::string(applicationsPath) + "/" + entry.path().filename().string();
        if (auto copied = installCopy(entry.path(), appPath); !copied)
            return copied;
        // The icon is written after the app is in place, since the swap replaces the whole app
        // folder and would drop an icon drawn earlier. Its colours come from the stem: "Notes.app"
        // is drawn for "Notes".
        auto app = FolderHandle::inDeviceRoot(appPath);
        if (!app)
            return app.error();
        std::string icon = demoappicon::png(entry.path().stem().string());
        if (auto drawn = foundation::FileSystem::writeAtomically(*app, demoappicon::fileName, icon); !drawn)
            return drawn;
    }
    return {};
}

// What was just installed, so nothing else that the root holds can run.
Result<foundation::TrustedCode> installedModules() {
    // The executable's name comes from the installed bundle, so this must run after the bundle is
    // copied. A bundle that cannot be opened and one without an executable name end in the same
    // error.
    auto bundle = foundation::Bundle::atDevicePath(bundlePath);
    std::optional<std::string> executable = bundle ? bundle->executableName() : std::nullopt;
    if (!executable)
        return Error{Error::Kind::Invalid, std::string(bundlePath) + " names no module"};
    foundation::TrustedCode trusted;
    for (const std::string& module :
         {std::string(substrateModulePath), std::string(bundlePath) + "/" + *executable}) {
        if (auto recorded = trusted.add(module, *foundation::DeviceRoot::resolve(module)); !recorded)
            return recorded.error();
    }
    return trusted;
}

} // namespace

bool isFirstUse(const fs::path& root) {
    std::error_code error;
    if (!fs::exists(root, error))
        return true;
    // Made relative to compare with the walk's entries: "var", "var/run" and "var/run/velmo.lock"
    // pass, while "var/log" or any other entry ends the walk with false.
    const fs::path lock = fs::path(lockPath).relative_path();
    for (auto entry = fs::recursive_directory_iterator(root, error);
         !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        if (!isOnTheWayTo(entry->path().lexically_relative(root), lock))
            return false;
    }
    // A walk cut short by an error has not shown the rest to be empty, so the root does not count
    // as new.
    return !error;
}

Result<void> installCopy(const fs::path& source, std::string_view devicePath) {
    struct stat status {};
    // Checked before the root is touched, so an absent build output is reported by its host path.
    // lstat also accepts a link whose target does not exist.
    if (::lstat(source.c_str(), &status) != 0)
        return Error{Error::Kind::Missing, "this build has no " + source.string()};
    auto placement = placementOf(devicePath);
    if (!placement)
        return Error{Error::Kind::Invalid, "not a device path: " + std::string(devicePath)};
    // Adds the device path to the message but keeps the error's kind, so callers can still tell
    // failures apart.
    auto refused = [&](const Error& error) {
        return Error{error.kind, "cannot install " + std::string(devicePath) + " safely (" + error.message +
                                     "); nothing was changed there"};
    };
    auto folder = FolderHandle::inDeviceRoot(placement->folder, FolderHandle::Missing::Create);
    if (!folder)
        return refused(folder.error());
    // The copy is made whole beside the target, inside the root, and then swapped in, so
    // an interrupted install never leaves half a module where the old one was.
    const std::string staging = "." + placement->name + ".installing";
    if (auto cleared = folder->remove(staging); !cleared)
        return refused(cleared.error());
    Result<void> installed = copyEntry(source, *folder, staging);
    if (installed)
        installed = folder->replace(staging, placement->name);
    // A failed copy may have left part of a folder under the staging name. The result of this
    // cleanup is ignored so that the first error is the one returned.
    if (!installed) {
        (void)folder->remove(staging);
        return refused(installed.error());
    }
    return {};
}

Result<foundation::TrustedCode> install(const BuildOutputs& build, bool withDemoApplications) {
    // The root's layout comes before any piece is copied into it.
    if (auto layout = foundation::DeviceRoot::createLayout(foundation::DeviceRoot::current()); !layout)
        return layout.error();
    const std::pair<const fs::path*, std::string_view> pieces[] = {
        {&build.bundle, bundlePath},
        {&build.settingsEntry, settingsEntryPath},
        {&build.substrateModule, substrateModulePath},
        {&build.substrateFilter, substrateFilterPath},
        {&build.killall, killallPath},
        {&build.backboardd, backboarddPath},
    };
    // Pieces go in one by one and the first failure stops the boot's install; those already
    // swapped in stay.
    for (const auto& [source, devicePath] : pieces) {
        if (auto installed = installCopy(*source, devicePath); !installed)
            return installed.error();
    }
    if (withDemoApplications) {
        if (auto installed = installDemoApplications(build.demoApplications); !installed)
            return installed.error();
    }
    return installedModules();
}

} // namespace device::deviceinstallation
