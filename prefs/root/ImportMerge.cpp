#include "prefs/root/ImportMerge.h"

#include "platform/foundation/PropertyListFile.h"
#include "prefs/filter/FilterRuleStore.h"

#include <functional>
#include <optional>
#include <unordered_map>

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

struct Place {
    Array* list;
    std::size_t index;
};

// What the collected rules of one application do to the main file. Every rule of the
// application stands at one of its places, and each collected rule acts on all of them,
// so acting once at the end with what they add up to gives what acting rule by rule
// would: the last rule for Overwrite, every rule's items in order for Append.
struct ApplicationMerge {
    std::vector<Place> places;
    std::optional<Dictionary> replacement;
    std::vector<Array> addedItems;

    void apply() const {
        for (const Place& place : places) {
            if (replacement)
                place.list->set(place.index, *replacement);
            else if (!addedItems.empty())
                addItems(place);
        }
    }

private:
    void addItems(const Place& place) const {
        std::optional<Dictionary> rule = (*place.list)[place.index].asDictionary();
        Array target = FilterRuleStore::ensureItems(*rule);
        for (const Array& items : addedItems) {
            for (const foundation::Value& item : items)
                target.append(item);
        }
    }
};

// Where the rules of each application stand, "Enabled" before "Disabled", in list order.
std::unordered_map<std::string, ApplicationMerge> placesByApplication(Array& enabled, Array& disabled) {
    std::unordered_map<std::string, ApplicationMerge> applications;
    applications.reserve(enabled.size() + disabled.size());
    for (Array* list : {&enabled, &disabled}) {
        for (std::size_t index = 0; index < list->size(); ++index) {
            std::optional<Dictionary> rule = (*list)[index].asDictionary();
            if (std::optional<std::string> sectionID = rule ? rule->string(sectionIDKey) : std::nullopt)
                applications[*sectionID].places.push_back({list, index});
        }
    }
    return applications;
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
    std::unordered_map<std::string, std::vector<Dictionary>> rulesByApplication;
    forEachImportedRule(imported, [&](const Dictionary& rule, const std::string& sectionID) {
        rulesByApplication[sectionID].push_back(rule);
    });
    std::vector<Dictionary> collected;
    for (const std::string& identifier : selection) {
        auto found = rulesByApplication.find(identifier);
        if (found == rulesByApplication.end())
            continue;
        for (const Dictionary& rule : found->second)
            collected.push_back(rule.deepCopy());
    }
    return collected;
}

void ImportMerge::merge(Dictionary& document, const std::vector<Dictionary>& collected, Type type) {
    Array enabled = mergeTarget(document, FilterRuleStore::enabledKey);
    Array disabled = mergeTarget(document, FilterRuleStore::disabledKey);
    std::unordered_map<std::string, ApplicationMerge> applications = placesByApplication(enabled, disabled);
    for (const Dictionary& rule : collected) {
        // Collected rules always carry a string "sectionID".
        ApplicationMerge& application = applications[*rule.string(sectionIDKey)];
        if (application.places.empty()) {
            // New to the main file: the rule itself goes to the end of "Enabled", where
            // the application's later rules find it.
            application.places.push_back({&enabled, enabled.size()});
            enabled.append(rule);
        } else if (type == Type::Overwrite) {
            application.replacement = rule;
        } else if (std::optional<Array> items = FilterRuleStore::items(rule)) {
            application.addedItems.push_back(*items);
        }
    }
    for (const auto& [sectionID, application] : applications)
        application.apply();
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
    return FilterRuleStore::writeOwned(std::move(read.dictionary));
}
