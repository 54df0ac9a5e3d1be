/*
 * Turns the property lists in the device's entry folder into a sorted list of entries and derives
 * device paths from them. installed reads each file and passes its dictionary to fromDictionary,
 * which drops the ones it cannot use, so one bad file does not hide the others.
 */
#include "hosts/settings/SettingsEntry.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/PropertyListFile.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

std::optional<SettingsEntry> SettingsEntry::fromDictionary(const foundation::Dictionary& file,
                                                           std::string fileName) {
    auto entry = file.dictionary("entry");
    if (!entry)
        return std::nullopt;
    auto label = entry->string("label");
    auto bundle = entry->string("bundle");
    // The bundle name is later joined into a path by bundlePath, so only a plain file name is
    // accepted here.
    if (!label || !bundle || !foundation::DeviceRoot::isPlainFileName(*bundle))
        return std::nullopt;
    return SettingsEntry{*label, *bundle, entry->string("icon").value_or(""), std::move(fileName)};
}

std::vector<SettingsEntry> SettingsEntry::installed() {
    std::vector<fs::path> files;
    if (auto entries = foundation::DeviceRoot::resolve(folder)) {
        std::error_code error;
        // With the error code, a folder that cannot be opened gives an empty range instead of an
        // exception.
        for (const auto& file : fs::directory_iterator(*entries, error)) {
            if (file.path().extension() == ".plist")
                files.push_back(file.path());
        }
    }
    // Directory iteration has no defined order; sorting keeps the rows the same from one start to
    // the next.
    std::sort(files.begin(), files.end());
    std::vector<SettingsEntry> result;
    for (const fs::path& file : files) {
        auto read = foundation::PropertyListFile::readHost(file);
        if (auto entry = fromDictionary(read.dictionary, file.stem().string()))
            result.push_back(std::move(*entry));
    }
    return result;
}

std::string SettingsEntry::bundlePath() const {
    return "/Library/PreferenceBundles/" + bundle + ".bundle";
}

std::optional<std::string> SettingsEntry::iconPath() const {
    if (icon.starts_with("/"))
        return icon; // resolved inside the device root, like every device path
    if (!foundation::DeviceRoot::isPlainFileName(icon))
        return std::nullopt;
    return bundlePath() + "/" + icon;
}
