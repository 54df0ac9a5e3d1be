#pragma once

// A bundle folder: its Info.plist, its resources by name and type, and its localised
// string tables in language folders ("en.lproj", "zh-Hans.lproj"; "zh_CN.lproj" and
// "English.lproj" are read as aliases). Labels fall back from the preferred language to
// English, then to the key itself.

#include "platform/foundation/Mutex.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/Value.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

class Bundle {
public:
    // Nullptr when the folder does not exist.
    static std::shared_ptr<Bundle> atHostPath(const std::filesystem::path& folder);
    // By device path ("/Library/PreferenceBundles/VelmoPrefs.bundle"), resolved in the root.
    static std::shared_ptr<Bundle> atDevicePath(std::string_view devicePath);

    // The process-wide language of labels, "en" unless set ("zh-Hans", "zh_CN", ...).
    static void setPreferredLanguage(std::string language);
    static std::string preferredLanguage();

    const std::filesystem::path& hostPath() const { return hostPath_; }
    // Its Info.plist (XML or binary); empty when missing or unreadable.
    const Dictionary& infoDictionary() const { return infoDictionary_; }
    std::optional<std::string> bundleIdentifier() const;
    // The file name of its module: "CFBundleExecutable", else the bundle's name without
    // its extension; nullopt when that is not a plain file name.
    std::optional<std::string> executableName() const;

    // "name.type" (or "name" when the type is empty) in the bundle folder, then in the
    // preferred language's folder, then in English's; nullopt when absent or when the
    // name is not a plain file name, so a name from data cannot leave the bundle.
    std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view type) const;
    // The text for `key` in the table "<table>.strings" of the preferred language, else
    // of English, else the key itself.
    std::string localizedString(std::string_view key, std::string_view table) const;
    // The same without the key as the last resort: nullopt when no table has the key.
    std::optional<std::string> localizedStringIfPresent(std::string_view key, std::string_view table) const;

private:
    explicit Bundle(std::filesystem::path hostPath);

    // The language folders to search, preferred language first, then English.
    static std::vector<std::string> languageFolders();
    const StringTable::Entries* table(const std::string& languageFolder, std::string_view table) const;

    std::filesystem::path hostPath_;
    Dictionary infoDictionary_;
    mutable Mutex tablesMutex_;
    // Parsed tables by "<language folder>/<table>"; nullopt for a table that is absent.
    // Tables do not change while the device runs.
    mutable std::map<std::string, std::optional<StringTable::Entries>, std::less<>>
        tables_ VELMO_GUARDED_BY(tablesMutex_);
};

} // namespace foundation
