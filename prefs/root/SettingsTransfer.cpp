/*
 * Gives the settings screens a file address to share and turns a picked document or a downloaded
 * preset into a dictionary. Both import routes end in the same parse, which yields none for bytes
 * that do not parse or whose root is another type. A picked file is read before its inbox copy is
 * deleted; a download is saved first and then parsed from memory, so the saved copy never feeds an
 * import. Device paths are resolved through DeviceRoot before the file system sees them.
 */
#include "prefs/root/SettingsTransfer.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Recorder.h"
#include "platform/foundation/URLLoader.h"
#include "platform/uikit/UIDocumentPickerViewController.h"
#include "prefs/filter/FilterRuleStore.h"
#include "prefs/framework/Localization.h"

#include <filesystem>
#include <system_error>

namespace settingstransfer {

namespace {

constexpr std::string_view fileScheme = "file://";

// A parse makes new containers, which nobody else holds.
std::optional<foundation::Dictionary> dictionaryIn(std::string_view bytes) {
    std::optional<foundation::Value> root = foundation::PropertyList::parse(bytes);
    return root ? root->asDictionary() : std::nullopt;
}

// Read past the shared parse cache: each pick is read once, under a name of its own.
std::optional<foundation::Dictionary> readDictionary(std::string_view devicePath) {
    std::optional<std::filesystem::path> path = foundation::DeviceRoot::resolve(devicePath);
    if (!path)
        return std::nullopt;
    foundation::Result<std::string> bytes =
        foundation::FileSystem::read(*path, foundation::PropertyList::maxBytes);
    return bytes ? dictionaryIn(*bytes) : std::nullopt;
}

// The picker's copies of picked documents that lie in the app's inbox; documents
// elsewhere are the user's own and stay.
void removeInboxCopies(const std::vector<std::string>& urls) {
    // The closing slash keeps a neighbouring directory whose name merely begins like the inbox's
    // from matching.
    const std::string inbox = std::string(UIDocumentPickerViewController::importInbox) + "/";
    for (const std::string& url : urls) {
        if (!url.starts_with(fileScheme))
            continue;
        std::string_view devicePath = std::string_view(url).substr(fileScheme.size());
        if (!devicePath.starts_with(inbox) ||
            !foundation::DeviceRoot::isPlainFileName(devicePath.substr(inbox.size())))
            continue;
        // With an error code, remove reports failure instead of throwing, so a copy that cannot be
        // deleted stays and the loop goes on to the next address.
        std::error_code ignored;
        if (std::optional<std::filesystem::path> path = foundation::DeviceRoot::resolve(devicePath))
            std::filesystem::remove(*path, ignored);
    }
}

void replacePresetCopy(const std::string& bytes) {
    std::optional<std::filesystem::path> path = foundation::DeviceRoot::resolve(presetCopyPath);
    // NOTE: A failed write is not examined: the import goes on with the bytes downloaded.
    if (path && foundation::FileSystem::writeAtomically(*path, bytes))
        foundation::Recorder::shared().record(foundation::Recorder::kindFileWritten, presetCopyPath);
}

} // namespace

std::string exportItem() {
    return std::string(fileScheme) + FilterRuleStore::mainFilePath;
}

std::optional<foundation::Dictionary> readPickedDocument(const std::vector<std::string>& urls) {
    std::optional<foundation::Dictionary> picked;
    if (!urls.empty() && urls.front().starts_with(fileScheme))
        picked = readDictionary(std::string_view(urls.front()).substr(fileScheme.size()));
    // Must follow the read, as the first address may be an inbox copy itself. It runs even when
    // nothing could be read, and gets every address although only the first is imported.
    removeInboxCopies(urls);
    return picked;
}

std::string presetAddress() {
    auto bundle = foundation::Bundle::atDevicePath(localization::bundlePath);
    auto address = bundle ? bundle->infoDictionary().string(presetAddressKey) : std::nullopt;
    return address.value_or(defaultPresetAddress);
}

foundation::Result<std::optional<foundation::Dictionary>> downloadPreset() {
    foundation::Result<std::string> body = foundation::URLLoader::shared().contentsOfURL(presetAddress());
    if (!body)
        return body.error();
    replacePresetCopy(*body);
    // A body that is no property list, such as an HTML error page, gives a successful Result
    // holding none, which callers can tell apart from a failed download.
    return dictionaryIn(*body);
}

bool hasExportItem() {
    std::optional<std::filesystem::path> path =
        foundation::DeviceRoot::resolve(FilterRuleStore::mainFilePath);
    std::error_code error;
    // The overload with an error code gives false for a missing or unreadable path rather than
    // throwing; a directory of that name does not count either.
    return path && std::filesystem::is_regular_file(*path, error);
}

} // namespace settingstransfer
