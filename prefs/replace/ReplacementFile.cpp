#include "prefs/replace/ReplacementFile.h"

#include "platform/foundation/PropertyListFile.h"
#include "prefs/framework/WrongTypedLists.h"

namespace replacementfile {

foundation::Dictionary load() {
    foundation::PropertyListRead read = foundation::PropertyListFile::read(path);
    foundation::Dictionary contents = read.hasDictionary() ? read.dictionary : foundation::Dictionary{};
    // NOTE: A file without a usable "Enabled" keeps its other keys: dropping them would
    // lose what another program stored there. A value of the wrong type is replaced at
    // the next save, which keeps the file's bytes beside it first.
    if (!contents.array(rulesKey))
        contents.set(rulesKey, foundation::Array{});
    return contents;
}

void save(const foundation::Dictionary& contents) {
    if (wrongtypedlists::keepBeforeSaving(path, contents, {rulesKey}))
        (void)foundation::PropertyListFile::write(path, contents);
}

void appendRule(const std::string& sectionID) {
    foundation::Dictionary contents = load();
    rulesOf(contents).append(newRule(sectionID));
    // The fresh contents are nobody else's.
    if (wrongtypedlists::keepBeforeSaving(path, contents, {rulesKey}))
        (void)foundation::PropertyListFile::writeOwned(path, std::move(contents));
}

foundation::Dictionary newRule(const std::string& sectionID) {
    return {
        {"sectionID", sectionID}, {"method", "contains"}, {"type", "title"},      {"keyword", ""},
        {"replaceSectionID", ""}, {"replaceTitle", ""},   {"replaceMessage", ""},
    };
}

foundation::Array rulesOf(const foundation::Dictionary& contents) {
    return contents.array(rulesKey).value_or(foundation::Array{});
}

std::string valueOf(const foundation::Value& rule, std::string_view key) {
    std::optional<foundation::Dictionary> dictionary = rule.asDictionary();
    return dictionary ? dictionary->string(key).value_or("") : "";
}

} // namespace replacementfile
