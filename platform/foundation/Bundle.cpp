/*
 * Opens a bundle folder and answers lookups in it. Both factories end in the private constructor,
 * which reads Info.plist once, so the identifier and executable queries read no file themselves.
 * Resource and label lookups walk languageFolders(), which is worked out anew on each call, so a
 * change of the preferred language shows in the next lookup. Parsed string tables are kept per
 * bundle, under a different mutex from the process-wide language, whose lock is released before a
 * table is looked up.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/MutexLocker.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListFile.h"

#include <algorithm>
#include <initializer_list>
#include <system_error>

namespace foundation {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view english = "en";
constexpr std::string_view defaultTable = "Localizable";

// Folder names that stand for the same language, the standard one first.
const std::vector<std::vector<std::string_view>> languageAliases = {
    {"en", "English"},
    {"zh-Hans", "zh_CN"},
};

struct StoredLanguage {
    Mutex mutex;
    std::string language VELMO_GUARDED_BY(mutex){english};
};

StoredLanguage& storedLanguage() {
    static StoredLanguage stored;
    return stored;
}

// An alias gives its whole group, so "zh_CN" gives "zh-Hans" and then "zh_CN", while a language
// without aliases stands for itself. In that case the view points into the caller's string, which
// must outlive the result.
std::vector<std::string_view> namesOfLanguage(std::string_view language) {
    for (const std::vector<std::string_view>& names : languageAliases) {
        if (std::find(names.begin(), names.end(), language) != names.end())
            return names;
    }
    return {language};
}

// A path that cannot be examined counts as absent, as the error code overload reports the failure
// instead of throwing.
bool isPresent(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

} // namespace

// The plist path is built from the member, which is declared and so initialised first; the
// parameter has been moved from by then.
Bundle::Bundle(fs::path hostPath)
    : hostPath_(std::move(hostPath)),
      infoDictionary_(PropertyListFile::readHost(hostPath_ / "Info.plist").dictionary) {}

std::shared_ptr<Bundle> Bundle::atHostPath(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return nullptr;
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<Bundle>(new Bundle(folder));
}

std::shared_ptr<Bundle> Bundle::atDevicePath(std::string_view devicePath) {
    std::optional<fs::path> folder = DeviceRoot::resolve(devicePath);
    return folder ? atHostPath(*folder) : nullptr;
}

void Bundle::setPreferredLanguage(std::string language) {
    StoredLanguage& stored = storedLanguage();
    MutexLocker lock(stored.mutex);
    stored.language = std::move(language);
}

std::string Bundle::preferredLanguage() {
    StoredLanguage& stored = storedLanguage();
    MutexLocker lock(stored.mutex);
    return stored.language;
}

std::optional<std::string> Bundle::bundleIdentifier() const {
    return infoDictionary_.string("CFBundleIdentifier");
}

std::optional<std::string> Bundle::executableName() const {
    // The fallback for "VelmoPrefs.bundle" is "VelmoPrefs". It serves only when the plist gives no
    // name: a name that is present but not plain ends in nullopt.
    std::string name = infoDictionary_.string("CFBundleExecutable").value_or(hostPath_.stem().string());
    return DeviceRoot::isPlainFileName(name) ? std::optional(name) : std::nullopt;
}

std::vector<std::string> Bundle::languageFolders() {
    std::vector<std::string> folders;
    // A copy that lives as long as the views made from it below.
    std::string preferred = preferredLanguage();
    for (std::string_view language : {std::string_view(preferred), english}) {
        for (std::string_view name : namesOfLanguage(language)) {
            // With "zh_CN" preferred the result is zh-Hans, zh_CN, en and English, each with
            // ".lproj"; with "en" the second round adds nothing.
            std::string folder = std::string(name) + ".lproj";
            // A language set from outside must not lead out of the bundle either.
            if (DeviceRoot::isPlainFileName(folder) &&
                std::find(folders.begin(), folders.end(), folder) == folders.end())
                folders.push_back(std::move(folder));
        }
    }
    return folders;
}

std::optional<fs::path> Bundle::pathForResource(std::string_view name, std::string_view type) const {
    std::string fileName(name);
    if (!type.empty())
        fileName.append(".").append(type);
    // The name is checked by itself too, since an empty name with type "png" would pass as ".png".
    if (!DeviceRoot::isPlainFileName(name) || !DeviceRoot::isPlainFileName(fileName))
        return std::nullopt;
    if (fs::path path = hostPath_ / fileName; isPresent(path))
        return path;
    for (const std::string& folder : languageFolders()) {
        if (fs::path path = hostPath_ / folder / fileName; isPresent(path))
            return path;
    }
    return std::nullopt;
}

std::string Bundle::localizedString(std::string_view key, std::string_view table) const {
    return localizedStringIfPresent(key, table).value_or(std::string(key));
}

std::optional<std::string> Bundle::localizedStringIfPresent(std::string_view key,
                                                            std::string_view table) const {
    std::string tableName(table.empty() ? defaultTable : table);
    if (!DeviceRoot::isPlainFileName(tableName + ".strings"))
        return std::nullopt;
    for (const std::string& folder : languageFolders()) {
        const StringTable::Entries* entries = this->table(folder, tableName);
        if (!entries)
            continue;
        // The fallback works key by key: a preferred table that lacks this key does not stop the
        // search in the next folder.
        if (auto found = entries->find(key); found != entries->end())
            return found->second;
    }
    return std::nullopt;
}

const StringTable::Entries* Bundle::table(const std::string& languageFolder, std::string_view table) const {
    std::string cacheKey = languageFolder + "/" + std::string(table);
    // Held during the read and parse as well, so two threads asking for one table do not both load
    // it.
    MutexLocker lock(tablesMutex_);
    auto cached = tables_.find(cacheKey);
    if (cached == tables_.end()) {
        Result<std::string> bytes = FileSystem::read(
            hostPath_ / languageFolder / (std::string(table) + ".strings"), PropertyList::maxBytes);
        std::optional<StringTable::Entries> entries = bytes ? StringTable::parse(*bytes) : std::nullopt;
        // A failed read or parse is stored as nullopt, so it is not tried again for this bundle.
        cached = tables_.emplace(std::move(cacheKey), std::move(entries)).first;
    }
    // The pointer stays good after the lock is released: map entries do not move, and none is
    // changed or erased here.
    return cached->second ? &*cached->second : nullptr;
}

} // namespace foundation
