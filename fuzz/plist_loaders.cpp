// One file of any content through every loader that reads a property list: the file
// reader by host path, a bundle's Info.plist and its string table, and the bundle's
// filter, replacement and keyword files, walked as the screens walk what they load.
// Nothing may crash, and what a loader hands out has the types it promises.

#include "fuzz/FuzzDevice.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyListFile.h"
#include "prefs/dnd/KeywordFile.h"
#include "prefs/filter/FilterRuleStore.h"
#include "prefs/replace/ReplacementFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

void loadBundle(const std::filesystem::path& folder) {
    const auto bundle = foundation::Bundle::atHostPath(folder);
    require(bundle != nullptr);
    (void)bundle->bundleIdentifier();
    for (const auto& [key, value] : bundle->infoDictionary()) {
        if (const std::string* text = value.asString()) {
            (void)bundle->pathForResource(*text, "png");
            (void)bundle->localizedString(*text, "Root");
        }
        (void)key;
    }
}

void loadFilterRules() {
    const foundation::Dictionary document = FilterRuleStore::load();
    for (const char* key : {FilterRuleStore::enabledKey, FilterRuleStore::disabledKey}) {
        require(document.array(key).has_value());
        for (const foundation::Value& rule : FilterRuleStore::list(document, key)) {
            std::optional<foundation::Dictionary> dictionary = rule.asDictionary();
            if (!dictionary)
                continue;
            (void)FilterRuleStore::findRule(document, dictionary->string("sectionID"));
            (void)FilterRuleStore::items(*dictionary);
        }
    }
}

void loadReplacements() {
    const foundation::Dictionary contents = replacementfile::load();
    require(contents.array(replacementfile::rulesKey).has_value());
    for (const foundation::Value& rule : replacementfile::rulesOf(contents)) {
        for (const char* key : {"sectionID", "method", "type", "keyword", "replaceTitle"})
            (void)replacementfile::valueOf(rule, key);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzing::FuzzDevice device("loaders");
    const std::string_view bytes = fuzzing::bytesOf(data, size);
    const std::filesystem::path bundle = device.root() / "Fuzz.bundle";
    fuzzing::FuzzDevice::writeHostFile(bundle / "Info.plist", bytes);
    fuzzing::FuzzDevice::writeHostFile(bundle / "en.lproj" / "Root.strings", bytes);
    for (const char* path : {FilterRuleStore::mainFilePath, replacementfile::path, keywordfile::path})
        fuzzing::FuzzDevice::writeDeviceFile(path, bytes);

    const foundation::PropertyListRead read = foundation::PropertyListFile::readHost(bundle / "Info.plist");
    require(read.hasDictionary() || read.dictionary.empty());
    loadBundle(bundle);
    loadFilterRules();
    loadReplacements();
    (void)keywordfile::load();
    return 0;
}
