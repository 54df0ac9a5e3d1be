#include "prefs/root/ImportMerge.h"

#include "platform/foundation/PropertyListFile.h"
#include "prefs/filter/FilterRuleStore.h"

#include <functional>

using foundation::Array;
using foundation::Dictionary;

namespace {

constexpr const char* sectionIDKey = "sectionID";

// Calls visit for every imported rule that is a dictionary with a string "sectionID",
// "Enabled" before "Disabled".
void forEachImportedRule(
    const Dictionary& imported,
    const std::function<void(const Dictionary& rule, const std::string& sectionID)>& visit) {
    for (const char* key : {FilterRuleStore::enabledKey, FilterRuleStore::disabledKey}) {
        for (const foundation::Value& value : FilterRuleStore::list(imported, key)) {
            std::optional<Dictionary> rule = value.asDictionary();
            std::optional<std::string> sectionID = rule ? rule->string(sectionIDKey) : std::nullopt;
            if (sectionID)
                visit(*rule, *sectionID);
        }
    }
}

// The document's list under key, made an empty array first when it is missing or is no
// array.
Array mergeTarget(Dictionary& document, const char* key) {
    if (std::optional<Array> existing = document.array(key))
        return *existing;
    Array created;
    document.set(key, created);
    return created;
}

void appendItems(Dictionary& existing, const Dictionary& collected) {
    std::optional<Array> imported = FilterRuleStore::items(collected);
    if (!imported)
        return;
    Array target = FilterRuleStore::ensureItems(existing);
    for (const foundation::Value& item : *imported)
        target.append(item);
}

// Replaces or extends every rule of list whose "sectionID" is the collected rule's; true
// when there was one. The length is read again before every step.
bool mergeIntoMatches(Array& list, const Dictionary& collected, const std::string& sectionID,
                      ImportMerge::Type type) {
    bool found = false;
    for (std::size_t index = 0; index < list.size(); ++index) {
        std::optional<Dictionary> rule = list[index].asDictionary();
        if (!rule || rule->string(sectionIDKey) != sectionID)
            continue;
        found = true;
        if (type == ImportMerge::Type::Overwrite)
            list.set(index, collected);
        else
            appendItems(*rule, collected);
    }
    return found;
}

} // namespace

std::vector<std::string> ImportMerge::sectionIDs(const Dictionary& imported) {
    std::vector<std::string> identifiers;
    forEachImportedRule(
        imported, [&](const Dictionary&, const std::string& sectionID) { identifiers.push_back(sectionID); });
    return identifiers;
}

std::vector<Dictionary> ImportMerge::collectRules(const Dictionary& imported,
                                                  const std::vector<std::string>& selection) {
    std::vector<Dictionary> collected;
    for (const std::string& identifier : selection) {
        forEachImportedRule(imported, [&](const Dictionary& rule, const std::string& sectionID) {
            if (sectionID == identifier)
                collected.push_back(rule.deepCopy());
        });
    }
    return collected;
}

void ImportMerge::merge(Dictionary& document, const std::vector<Dictionary>& collected, Type type) {
    Array enabled = mergeTarget(document, FilterRuleStore::enabledKey);
    Array disabled = mergeTarget(document, FilterRuleStore::disabledKey);
    for (const Dictionary& rule : collected) {
        // Collected rules always carry a string "sectionID".
        std::string sectionID = *rule.string(sectionIDKey);
        bool inEnabled = mergeIntoMatches(enabled, rule, sectionID, type);
        bool inDisabled = mergeIntoMatches(disabled, rule, sectionID, type);
        if (!inEnabled && !inDisabled)
            enabled.append(rule);
    }
}

foundation::Result<void> ImportMerge::mergeIntoMainFile(const Dictionary& imported,
                                                        const std::vector<std::string>& selection,
                                                        Type type) {
    foundation::PropertyListRead read = foundation::PropertyListFile::read(FilterRuleStore::mainFilePath);
    if (read.status == foundation::PropertyListRead::Status::Unreadable)
        return foundation::Error{foundation::Error::Kind::Unreadable,
                                 "the main preference file cannot be read"};
    // Collected as deep copies, so merging never changes what the import screen holds and
    // a merge that failed to write can be chosen again with the same result.
    merge(read.dictionary, collectRules(imported, selection), type);
    return foundation::PropertyListFile::write(FilterRuleStore::mainFilePath, read.dictionary);
}
