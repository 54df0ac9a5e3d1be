/*
 * Gathers bundle paths from the system folder and from each container, then reads each bundle's
 * Info.plist and puts its schemes into one set, where duplicates fall together. scanDevice only
 * returns that set; installIntoSharedApplication adds the web schemes and hands it to the shared
 * UIApplication. The result is a snapshot, so apps that appear later count only after another
 * install.
 */
#include "platform/uikit/ApplicationURLSchemes.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/PropertyListFile.h"
#include "platform/uikit/UIApplication.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr std::string_view systemApplicationsFolder = "/Applications";
// Installed apps live one folder deeper, in a container folder named by a UUID.
constexpr std::string_view containersFolder = "/var/containers/Bundle/Application";

// The names in a device folder; empty when it is missing or cannot be read.
std::vector<std::string> entryNames(std::string_view devicePath) {
    std::vector<std::string> names;
    auto folder = foundation::DeviceRoot::resolve(devicePath);
    std::error_code error;
    if (!folder)
        return names;
    // Opening and stepping both report through error, and either failure ends the loop with the
    // names read so far. The names stay unsorted, which does no harm because the schemes end in an
    // ordered set.
    for (std::filesystem::directory_iterator entry(*folder, error), end; !error && entry != end;
         entry.increment(error))
        names.push_back(entry->path().filename().string());
    return names;
}

std::vector<std::string> bundlesIn(const std::string& devicePath) {
    std::vector<std::string> bundles;
    for (const std::string& name : entryNames(devicePath)) {
        if (name.ends_with(".app"))
            bundles.push_back(devicePath + "/" + name);
    }
    return bundles;
}

std::string lowerCased(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, and a plain char above 127 may be negative.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
    return text;
}

void addSchemesOfBundle(const std::string& bundlePath, std::set<std::string>& schemes) {
    const auto info = foundation::PropertyListFile::readShared(bundlePath + "/Info.plist");
    auto types = info.dictionary.array("CFBundleURLTypes");
    if (!types)
        return;
    for (const foundation::Value& type : *types) {
        auto declared = type.asDictionary();
        // An entry that is not a dictionary, or has no scheme array, is skipped while its siblings
        // are still read.
        auto names = declared ? declared->array("CFBundleURLSchemes") : std::nullopt;
        if (!names)
            continue;
        for (const foundation::Value& name : *names) {
            // Schemes ignore case, so they are stored in one form: "FB", "fb", an empty text and a
            // number add just "fb".
            if (const std::string* scheme = name.asString(); scheme && !scheme->empty())
                schemes.insert(lowerCased(*scheme));
        }
    }
}

} // namespace

std::set<std::string> ApplicationURLSchemes::scanDevice() {
    std::vector<std::string> bundles = bundlesIn(std::string(systemApplicationsFolder));
    for (const std::string& container : entryNames(containersFolder)) {
        for (std::string& bundle : bundlesIn(std::string(containersFolder) + "/" + container))
            bundles.push_back(std::move(bundle));
    }
    std::set<std::string> schemes;
    for (const std::string& bundle : bundles)
        addSchemesOfBundle(bundle, schemes);
    return schemes;
}

void ApplicationURLSchemes::installIntoSharedApplication() {
    std::set<std::string> schemes = scanDevice();
    // Added apart from the scan, so web addresses count as openable even when no bundle declares
    // them.
    schemes.insert({"http", "https"});
    UIApplication::sharedApplication().setOpenableURLSchemes(std::move(schemes));
}
