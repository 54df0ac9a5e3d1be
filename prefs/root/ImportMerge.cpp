#include "prefs/root/ImportMerge.h"

#include "platform/foundation/PropertyListFile.h"
#include "prefs/filter/FilterRuleStore.h"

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

// The "sectionID" of a value that is a rule, without copying it.
const std::string* sectionIDOf(const foundation::Value& value) {
    const Dictionary* rule = value.dictionaryIfAny();
    const foundation::Value* sectionID = rule ? rule->findInContents(sectionIDKey) : nullptr;
    return sectionID ? sectionID->asString() : nullptr;
}

// The elements of the array under key, for reading, without copying the dictionary; null
// when there is none or it is no array.
const Array::Storage* listIn(const Dictionary& dictionary, const char* key) {
    const foundation::Value* value = dictionary.findInContents(key);
    const Array* list = value ? value->arrayIfAny() : nullptr;
    return list ? &list->contents() : nullptr;
}

// The imported lists, "Enabled" before "Disabled"; a list that is no array is left out.
std::vector<const Array::Storage*> importedLists(const Dictionary& imported) {
    std::vector<const Array::Storage*> lists;
    for (const char* key : {FilterRuleStore::enabledKey, FilterRuleStore::disabledKey}) {
        if (const Array::Storage* list = listIn(imported, key))
            lists.push_back(list);
    }
    return lists;
}

// Calls visit for every imported rule that is a dictionary with a string "sectionID", in
// list order. The imported tree is only read.
template <typename Visit> void forEachImportedRule(const Dictionary& imported, Visit visit) {
    for (const Array::Storage* list : importedLists(imported)) {
        for (const foundation::Value& value : *list) {
            if (const std::string* sectionID = sectionIDOf(value))
                visit(*value.dictionaryIfAny(), *sectionID);
        }
    }
}

// Numbers the distinct sectionIDs it is given, 0, 1, 2, ... in the order first seen, in
// one flat table. The keys' bytes are kept side by side in one buffer of its own, so
// comparing them stays within it and no caller's string needs to stay put.
class SectionNumbers {
public:
    explicit SectionNumbers(std::size_t most) : slots_(std::bit_ceil(2 * most + 2)) { keys_.reserve(most); }

    std::size_t size() const { return keys_.size(); }

    // The number of key, and whether it was given just now.
    std::pair<std::uint32_t, bool> numberOf(std::string_view key) {
        std::size_t hash = std::hash<std::string_view>{}(key);
        Slot& slot = slots_[slotOf(key, hash)];
        if (slot.number != none)
            return {slot.number, false};
        slot = {hashTopOf(hash), static_cast<std::uint32_t>(keys_.size())};
        keys_.push_back({bytes_.size(), key.size()});
        bytes_.append(key);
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
    struct Key {
        std::size_t offset;
        std::size_t length;
    };

    // Compared before the key itself.
    static std::uint32_t hashTopOf(std::size_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

    bool holds(const Slot& slot, std::string_view key, std::size_t hash) const {
        if (slot.hashTop != hashTopOf(hash))
            return false;
        const Key& stored = keys_[slot.number];
        return std::string_view(bytes_).substr(stored.offset, stored.length) == key;
    }

    // The slot of key, or the free one where it goes; the table is never half full.
    std::size_t slotOf(std::string_view key, std::size_t hash) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
            if (slots_[index].number == none || holds(slots_[index], key, hash))
                return index;
        }
    }

    std::vector<Slot> slots_;
    std::vector<Key> keys_;
    std::string bytes_;
};

// Members below a bound kept in groups, each group in the order its members came.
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

    template <typename Visit> void forEach(std::uint32_t group, Visit visit) const {
        for (std::uint32_t member = group < first_.size() ? first_[group] : none; member != none;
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

// The collected rules of one application. Each acts on every rule of the application in
// the main file, so acting once with what they add up to gives what acting rule by rule
// would: the last rule for Overwrite, every rule's items in order for Append.
struct CollectedApplication {
    std::uint32_t first;
    std::uint32_t last;
    bool inMainFile = false;
};

// Adds the items of the collected rules of an application with items (`withItems`), but
// for `except`, after those of rule; rule gets a list of items only when there are some.
void addItems(Dictionary& rule, const std::vector<Dictionary>& collected, const Groups& withItems,
              std::uint32_t application, std::uint32_t except) {
    std::optional<Array> target;
    withItems.forEach(application, [&](std::uint32_t member) {
        if (member == except)
            return;
        if (!target)
            target = FilterRuleStore::ensureItems(rule);
        // Read where they lie, so a collected rule that copies a shared one is not made
        // whole just to hand over its items; each item goes over as a copy of its own.
        for (const foundation::Value& item : *listIn(collected[member], FilterRuleStore::itemsKey))
            target->append(item.deepCopy());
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
    SectionNumbers chosen(selection.size());
    std::vector<std::uint32_t> timesChosen;
    for (const std::string& identifier : selection) {
        auto [number, isNew] = chosen.numberOf(identifier);
        if (isNew)
            timesChosen.push_back(0);
        ++timesChosen[number];
    }
    // One pass over the imported rules, each copied while it is at hand.
    std::size_t importedRules = 0;
    for (const Array::Storage* list : importedLists(imported))
        importedRules += list->size();
    std::vector<Dictionary> copies;
    Groups copiesOf(importedRules);
    forEachImportedRule(imported, [&](const Dictionary& rule, const std::string& sectionID) {
        if (std::optional<std::uint32_t> number = chosen.find(sectionID)) {
            copiesOf.add(*number, static_cast<std::uint32_t>(copies.size()));
            copies.push_back(rule.deepCopy());
        }
    });
    // In selection order; an identifier chosen again takes copies of its own each time.
    std::vector<Dictionary> collected;
    collected.reserve(copies.size());
    for (const std::string& identifier : selection) {
        std::uint32_t number = *chosen.find(identifier);
        bool lastTime = --timesChosen[number] == 0;
        copiesOf.forEach(number, [&](std::uint32_t copy) {
            collected.push_back(lastTime ? std::move(copies[copy]) : copies[copy].deepCopy());
        });
    }
    return collected;
}

void ImportMerge::merge(Dictionary& document, const std::vector<Dictionary>& collected, Type type) {
    Array enabled = mergeTarget(document, FilterRuleStore::enabledKey);
    Array disabled = mergeTarget(document, FilterRuleStore::disabledKey);
    SectionNumbers numbers(collected.size());
    std::vector<CollectedApplication> applications;
    Groups withItems(collected.size());
    for (std::uint32_t member = 0; member < collected.size(); ++member) {
        // Collected rules always carry a string "sectionID".
        auto [number, isNew] = numbers.numberOf(*sectionIDOf(collected[member]));
        if (isNew)
            applications.push_back({member, member});
        applications[number].last = member;
        if (type == Type::Append && listIn(collected[member], FilterRuleStore::itemsKey))
            withItems.add(number, member);
    }
    // One pass over the main file's rules, each changed while it is at hand.
    for (Array* list : {&enabled, &disabled}) {
        for (std::size_t index = 0; index < list->size(); ++index) {
            const std::string* sectionID = sectionIDOf((*list)[index]);
            std::optional<std::uint32_t> number = sectionID ? numbers.find(*sectionID) : std::nullopt;
            if (!number)
                continue;
            CollectedApplication& application = applications[*number];
            application.inMainFile = true;
            if (type == Type::Overwrite) {
                list->set(index, collected[application.last]);
            } else {
                Dictionary rule = *(*list)[index].asDictionary();
                addItems(rule, collected, withItems, *number, none);
            }
        }
    }
    // Applications new to the main file go to the end of "Enabled" in the order they were
    // collected: their first rule, which their later rules then act on.
    for (std::uint32_t number = 0; number < applications.size(); ++number) {
        const CollectedApplication& application = applications[number];
        if (application.inMainFile)
            continue;
        if (type == Type::Overwrite) {
            enabled.append(collected[application.last]);
        } else {
            Dictionary rule = collected[application.first];
            enabled.append(rule);
            addItems(rule, collected, withItems, number, application.first);
        }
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
