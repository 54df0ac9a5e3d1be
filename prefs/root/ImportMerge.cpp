#include "prefs/root/ImportMerge.h"

#include "platform/foundation/PropertyListFile.h"
#include "prefs/filter/FilterRuleStore.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

using foundation::Array;
using foundation::Dictionary;

namespace {

constexpr const char* sectionIDKey = "sectionID";
constexpr std::uint32_t none = UINT32_MAX;

// The value of key in a dictionary, read where its entries lie: a copy not yet made of
// a shared tree stays unmade.
const foundation::Value* entryOf(const Dictionary& dictionary, std::string_view key) {
    const Dictionary::Storage& entries = dictionary.contents();
    auto found = std::ranges::lower_bound(entries, key, {}, &Dictionary::Entry::first);
    return found != entries.end() && found->first == key ? &found->second : nullptr;
}

// The "sectionID" of a value that is a rule, without copying it.
const std::string* sectionIDOf(const foundation::Value& value) {
    const Dictionary* rule = value.dictionaryIfAny();
    const foundation::Value* sectionID = rule ? entryOf(*rule, sectionIDKey) : nullptr;
    return sectionID ? sectionID->asString() : nullptr;
}

// Calls visit for every imported rule that is a dictionary with a string "sectionID",
// "Enabled" before "Disabled". The imported tree is only read, so what visit is given
// lasts as long as the tree.
template <typename Visit> void forEachImportedRule(const Dictionary& imported, Visit visit) {
    for (const char* key : {FilterRuleStore::enabledKey, FilterRuleStore::disabledKey}) {
        const foundation::Value* list = entryOf(imported, key);
        if (!list || !list->arrayIfAny())
            continue;
        for (const foundation::Value& value : list->arrayIfAny()->contents()) {
            if (const std::string* sectionID = sectionIDOf(value))
                visit(*value.dictionaryIfAny(), *sectionID);
        }
    }
}

// Numbers the distinct sectionIDs it is given, 0, 1, 2, ... in the order first seen, in
// one flat table. It keeps views of the callers' strings, which must outlive its use.
class SectionNumbers {
public:
    explicit SectionNumbers(std::size_t most) : slots_(std::bit_ceil(2 * most + 2)) { keys_.reserve(most); }

    // The number of key, and whether it was given just now.
    std::pair<std::uint32_t, bool> numberOf(std::string_view key) {
        std::size_t hash = std::hash<std::string_view>{}(key);
        Slot& slot = slots_[slotOf(key, hash)];
        if (slot.number != none)
            return {slot.number, false};
        slot = {hashTopOf(hash), static_cast<std::uint32_t>(keys_.size())};
        keys_.push_back(key);
        return {slot.number, true};
    }

    std::optional<std::uint32_t> find(std::string_view key) const {
        std::uint32_t number = slots_[slotOf(key, std::hash<std::string_view>{}(key))].number;
        return number != none ? std::optional(number) : std::nullopt;
    }

private:
    struct Slot {
        std::uint32_t hashTop = 0;
        std::uint32_t number = none;
    };

    // Compared before the key itself, which lies elsewhere.
    static std::uint32_t hashTopOf(std::size_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

    // The slot of key, or the free one where it goes; the table is never half full.
    std::size_t slotOf(std::string_view key, std::size_t hash) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
            const Slot& slot = slots_[index];
            if (slot.number == none || (slot.hashTop == hashTopOf(hash) && keys_[slot.number] == key))
                return index;
        }
    }

    std::vector<Slot> slots_;
    std::vector<std::string_view> keys_;
};

// Members 0, 1, 2, ... kept in groups, each group in the order its members came.
class Groups {
public:
    explicit Groups(std::size_t members) : next_(members, none) {}

    void add(std::uint32_t group, std::uint32_t member) {
        if (group >= first_.size()) {
            first_.resize(group + 1, none);
            last_.resize(group + 1, none);
        }
        (first_[group] == none ? first_[group] : next_[last_[group]]) = member;
        last_[group] = member;
    }

    bool empty(std::uint32_t group) const { return group >= first_.size() || first_[group] == none; }

    template <typename Visit> void forEach(std::uint32_t group, Visit visit) const {
        for (std::uint32_t member = empty(group) ? none : first_[group]; member != none;
             member = next_[member])
            visit(member);
    }

private:
    std::vector<std::uint32_t> first_;
    std::vector<std::uint32_t> last_;
    std::vector<std::uint32_t> next_;
};

// The document's list under key, made an empty array first when it is missing or is no
// array.
Array mergeTarget(Dictionary& document, const char* key) {
    if (std::optional<Array> existing = document.array(key))
        return *existing;
    Array created;
    document.set(key, created);
    return created;
}

// Where a rule of the main file stands, and whose it is.
struct Place {
    Array* list;
    std::size_t index;
    std::uint32_t application;
};

// What the collected rules of one application do to each of its rules in the main file.
// Every collected rule acts on all of them, so acting once at the end with what they add
// up to gives what acting rule by rule would: the last rule for Overwrite, every rule's
// items in order for Append (the rules in `Groups`).
struct ApplicationMerge {
    bool placed = false;
    std::uint32_t replacement = none;
};

void addItems(const Place& place, const std::vector<Dictionary>& collected, const Groups& added) {
    std::optional<Dictionary> rule = (*place.list)[place.index].asDictionary();
    Array target = FilterRuleStore::ensureItems(*rule);
    added.forEach(place.application, [&](std::uint32_t member) {
        // Only rules whose "items" are a list were added.
        Array items = *FilterRuleStore::items(collected[member]);
        for (const foundation::Value& item : items)
            target.append(item);
    });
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
    std::vector<const Dictionary*> rules;
    std::vector<std::string_view> sectionIDs;
    forEachImportedRule(imported, [&](const Dictionary& rule, const std::string& sectionID) {
        rules.push_back(&rule);
        sectionIDs.push_back(sectionID);
    });
    SectionNumbers applications(rules.size());
    Groups rulesOfApplication(rules.size());
    for (std::uint32_t index = 0; index < rules.size(); ++index)
        rulesOfApplication.add(applications.numberOf(sectionIDs[index]).first, index);
    std::vector<Dictionary> collected;
    collected.reserve(rules.size());
    for (const std::string& identifier : selection) {
        if (std::optional<std::uint32_t> application = applications.find(identifier))
            rulesOfApplication.forEach(
                *application, [&](std::uint32_t index) { collected.push_back(rules[index]->deepCopy()); });
    }
    return collected;
}

void ImportMerge::merge(Dictionary& document, const std::vector<Dictionary>& collected, Type type) {
    Array enabled = mergeTarget(document, FilterRuleStore::enabledKey);
    Array disabled = mergeTarget(document, FilterRuleStore::disabledKey);
    const std::size_t stored = enabled.size() + disabled.size();
    SectionNumbers numbers(stored + collected.size());
    std::vector<ApplicationMerge> applications;
    auto applicationOf = [&](const std::string& sectionID) {
        auto [number, isNew] = numbers.numberOf(sectionID);
        if (isNew)
            applications.emplace_back();
        return number;
    };
    // Every rule of the main file, "Enabled" before "Disabled", in list order, then the
    // rules the merge adds.
    std::vector<Place> places;
    places.reserve(stored);
    for (Array* list : {&enabled, &disabled}) {
        for (std::size_t index = 0; index < list->size(); ++index) {
            if (const std::string* sectionID = sectionIDOf((*list)[index])) {
                std::uint32_t number = applicationOf(*sectionID);
                applications[number].placed = true;
                places.push_back({list, index, number});
            }
        }
    }
    Groups added(collected.size());
    for (std::uint32_t member = 0; member < collected.size(); ++member) {
        const Dictionary& rule = collected[member];
        // Collected rules always carry a string "sectionID".
        std::uint32_t number = applicationOf(*sectionIDOf(rule));
        ApplicationMerge& application = applications[number];
        if (!application.placed) {
            // New to the main file: the rule itself goes to the end of "Enabled", where
            // the application's later rules find it.
            application.placed = true;
            places.push_back({&enabled, enabled.size(), number});
            enabled.append(rule);
        } else if (type == Type::Overwrite) {
            application.replacement = member;
        } else if (FilterRuleStore::items(rule)) {
            added.add(number, member);
        }
    }
    // The applications are told apart by their rules, so acting in list order gives what
    // acting application by application would.
    for (const Place& place : places) {
        if (std::uint32_t replacement = applications[place.application].replacement; replacement != none)
            place.list->set(place.index, collected[replacement]);
        else if (!added.empty(place.application))
            addItems(place, collected, added);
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
    return FilterRuleStore::writeOwned(std::move(read.dictionary));
}
