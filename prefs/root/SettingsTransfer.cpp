#include "prefs/root/SettingsTransfer.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyListFile.h"
#include "platform/foundation/Recorder.h"
#include "platform/foundation/URLLoader.h"
#include "prefs/filter/FilterRuleStore.h"
#include "prefs/framework/Localization.h"

namespace {

constexpr std::string_view fileScheme = "file://";

std::optional<foundation::Dictionary> readDictionary(std::string_view devicePath) {
    foundation::PropertyListRead read = foundation::PropertyListFile::read(devicePath);
    // A read's containers are already new and mutable: the copy the import screen may change.
    return read.hasDictionary() ? std::optional(read.dictionary) : std::nullopt;
}

void replacePresetCopy(const std::string& bytes) {
    std::optional<std::filesystem::path> path =
        foundation::DeviceRoot::resolve(SettingsTransfer::presetCopyPath);
    // NOTE: A failed write is not examined; the copy is read back either way.
    if (path && foundation::FileSystem::writeAtomically(*path, bytes))
        foundation::Recorder::shared().record(foundation::Recorder::kindFileWritten,
                                              SettingsTransfer::presetCopyPath);
}

} // namespace

std::string SettingsTransfer::exportItem() {
    return std::string(fileScheme) + FilterRuleStore::mainFilePath;
}

std::optional<foundation::Dictionary>
SettingsTransfer::readPickedDocument(const std::vector<std::string>& urls) {
    if (urls.empty() || !urls.front().starts_with(fileScheme))
        return std::nullopt;
    return readDictionary(std::string_view(urls.front()).substr(fileScheme.size()));
}

std::string SettingsTransfer::presetAddress() {
    auto bundle = foundation::Bundle::atDevicePath(Localization::bundlePath);
    auto address = bundle ? bundle->infoDictionary().string(presetAddressKey) : std::nullopt;
    return address.value_or(defaultPresetAddress);
}

foundation::Result<std::optional<foundation::Dictionary>> SettingsTransfer::downloadPreset() {
    foundation::Result<std::string> body = foundation::URLLoader::shared().contentsOfURL(presetAddress());
    if (!body)
        return body.error();
    replacePresetCopy(*body);
    return readDictionary(presetCopyPath);
}
