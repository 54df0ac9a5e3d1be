/*
 * Loads, edits and saves the rule document of the main preference file, and keeps one flag in the
 * base file. A load gives a dictionary that holds both rule lists; callers take lists, rules and
 * items out of it as handles sharing its storage, change those, and hand the whole document back.
 * Both write paths first have the stored file preserved when the save would drop a wrongly typed
 * value, and stop with that error before writing if this fails. No state is kept here between
 * calls, so unsaved changes live in the caller's document.
 */
#include "prefs/filter/FilterRuleStore.h"

#include "platform/foundation/PropertyListFile.h"
#include "prefs/framework/WrongTypedLists.h"

#include <algorithm>
#include <vector>

using foundation::Array;
using foundation::Dictionary;

namespace {

constexpr const char* reminderKey = "NotificationAlert";

// A value of another type counts as missing: a stored "Enabled" that is a string becomes an empty
// list in memory, while the file keeps the string until a save.
void ensureList(Dictionary& document, const char* key) {
    if (!document.array(key))
        document.set(key, Array());
}

// The "items" of every rule that are not a list, "Enabled" before "Disabled".
std::vector<foundation::Value> wrongTypedItems(const Dictionary& document) {
    std::vector<foundation::Value> found;
    for (const char* key : {FilterRuleStore::enabledKey, FilterRuleStore::disabledKey}) {
        for (const foundation::Value& rule : FilterRuleStore::list(document, key)) {
            // A rule that is not a dictionary has no items to examine and is passed over. Missing
            // items are not collected either, since adding a list there replaces nothing.
            std::optional<Dictionary> dictionary = rule.asDictionary();
            const foundation::Value* items =
                dictionary ? dictionary->find(FilterRuleStore::itemsKey) : nullptr;
            if (items && !items->isArray())
                found.push_back(*items);
        }
    }
    return found;
}

// True when a rule's "items" that are not a list are gone from the document, as when
// the rule got a list of its own: the save replaces them.
bool replacesWrongTypedItems(const Dictionary& stored, const Dictionary& document) {
    std::vector<foundation::Value> before = wrongTypedItems(stored);
    if (before.empty())
        return false;
    // Both lists are gathered together, so a rule moved from "Enabled" to "Disabled" still counts
    // as kept, while a deleted one does not.
    std::vector<foundation::Value> after = wrongTypedItems(document);
    for (const foundation::Value& items : before) {
        auto kept = std::ranges::find(after, items);
        if (kept == after.end())
            return true;
        // A match is used up so that equal values are counted: with "x" stored twice but present
        // once in the document, the first finds its partner, the second finds none, and the result
        // is true.
        after.erase(kept);
    }
    return false;
}

// A rule without a "sectionID" string yields no value, which differs from every identifier, even
// an empty one.
bool hasSectionID(const foundation::Value& rule, const std::string& identifier) {
    std::optional<Dictionary> dictionary = rule.asDictionary();
    return dictionary && dictionary->string("sectionID") == identifier;
}

} // namespace

Dictionary FilterRuleStore::load() {
    foundation::PropertyListRead read = foundation::PropertyListFile::read(mainFilePath);
    Dictionary document = read.hasDictionary() ? read.dictionary : Dictionary();
    ensureList(document, enabledKey);
    ensureList(document, disabledKey);
    return document;
}

void FilterRuleStore::save(const Dictionary& document) {
    // NOTE: A failed write is not reported; the document in memory stays as it is.
    (void)write(document);
}

foundation::Result<void> FilterRuleStore::write(const Dictionary& document) {
    // This has to precede the write, which overwrites the bytes that are to be preserved.
    if (foundation::Result<void> kept = keepWhatASaveReplaces(document); !kept)
        return kept;
    return foundation::PropertyListFile::write(mainFilePath, document);
}

foundation::Result<void> FilterRuleStore::writeOwned(Dictionary document) {
    // The check reads the document, so it must run before the move below gives the document away.
    if (foundation::Result<void> kept = keepWhatASaveReplaces(document); !kept)
        return kept;
    return foundation::PropertyListFile::writeOwned(mainFilePath, std::move(document));
}

foundation::Result<void> FilterRuleStore::keepWhatASaveReplaces(const Dictionary& document) {
    // The two top-level lists come first; the second step looks inside the rules, which the list
    // keys passed here do not cover.
    if (foundation::Result<void> kept =
            wrongtypedlists::keepBeforeSaving(mainFilePath, document, {enabledKey, disabledKey});
        !kept)
        return kept;
    return foundation::PropertyListFile::keepBeforeReplacing(
        mainFilePath, [&](const Dictionary& stored) { return replacesWrongTypedItems(stored, document); });
}

void FilterRuleStore::addApplication(const std::string& identifier) {
    Dictionary document = load();
    // This handle shares storage with the document, which is how the append below reaches the
    // file. It depends on load() having put an array under the key: otherwise list() would return
    // a detached one.
    Array enabled = list(document, enabledKey);
    if (std::ranges::none_of(enabled,
                             [&](const foundation::Value& rule) { return hasSectionID(rule, identifier); }))
        enabled.append(newRule(identifier));
    // NOTE: A failed write is not reported.
    (void)writeOwned(std::move(document));
}

Array FilterRuleStore::list(const Dictionary& document, std::string_view key) {
    return document.array(key).value_or(Array());
}

std::optional<Dictionary> FilterRuleStore::findRule(const Dictionary& document,
                                                    const std::optional<std::string>& identifier) {
    if (!identifier)
        return std::nullopt;
    for (const char* key : {enabledKey, disabledKey}) {
        for (const foundation::Value& rule : list(document, key)) {
            if (hasSectionID(rule, *identifier))
                return rule.asDictionary();
        }
    }
    return std::nullopt;
}

std::optional<Array> FilterRuleStore::items(const Dictionary& rule) {
    return rule.array(itemsKey);
}

Array FilterRuleStore::ensureItems(Dictionary& rule) {
    if (std::optional<Array> existing = items(rule))
        return *existing;
    Array created;
    // The rule and the caller end up with the same array, so items appended to the result show up
    // in the rule.
    rule.set(itemsKey, created);
    return created;
}

Dictionary FilterRuleStore::newRule(const std::string& identifier) {
    // These values are among the choices the condition list editor offers for the same keys;
    // change them together.
    return Dictionary{{"sectionID", identifier},
                      {"condition", "or"},
                      {"mode", "blacklist"},
                      {"action", "saveVelmoApp"},
                      {itemsKey, Array()}};
}

Dictionary FilterRuleStore::newConditionItem() {
    return Dictionary{{"type", "message"}, {"method", "contains"}, {"keyword", ""}};
}

bool FilterRuleStore::reminderDeclined() {
    foundation::SharedPropertyListRead read = foundation::PropertyListFile::readShared(baseFilePath);
    // The pointer leads into the read result, which must stay in scope until the value has been
    // taken.
    const foundation::Value* flag = read.dictionary.find(reminderKey);
    return flag && flag->boolValue();
}

// The outcome is dropped: after a failed write the flag stays as it was, and the reminder returns
// at the next appearance.
void FilterRuleStore::declineReminder() {
    (void)foundation::PropertyListFile::setValue(baseFilePath, reminderKey, true);
}
