#pragma once

// The per-application filter rules in the main preference file: two ordered lists,
// "Enabled" and "Disabled", of rules (dictionaries with "sectionID", "mode",
// "condition", "action" and "items"), next to the general settings, which every load
// and save carries through unchanged. Also the flag of the base file that remembers
// whether the filter list's first-visit reminder was declined. Saves post nothing;
// failed writes are ignored.
//
// The document is shared: the screens that edit it hold copies of its top level only,
// so the lists, the rules and the items below are the same objects on every screen.

#include "contract/Names.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

class FilterRuleStore {
public:
    static constexpr const char* mainFilePath = contract::preferencesFile;
    static constexpr const char* baseFilePath = contract::baseFile;
    static constexpr const char* enabledKey = "Enabled";
    static constexpr const char* disabledKey = "Disabled";
    static constexpr const char* itemsKey = "items";

    // The main file's root, always holding both lists. A missing or unreadable file
    // gives the two lists alone; a list that is missing or not an array is supplied
    // empty (the only stored values a save may then replace). Writes nothing.
    static foundation::Dictionary load();
    // Rewrites the main file whole and atomically. When that replaces a stored list or a
    // rule's "items" that were not a list, the file's bytes are kept beside it first.
    static void save(const foundation::Dictionary& document);
    // The same, with the outcome: an error when nothing was written.
    static foundation::Result<void> write(const foundation::Dictionary& document);
    // The same for a document that nobody else holds (a fresh load, changed): it becomes
    // the tree that every later read shares, with no copy made.
    static foundation::Result<void> writeOwned(foundation::Dictionary document);

    // Appends a new rule for the application to "Enabled" of a fresh load, unless
    // "Enabled" already has one, and saves either way.
    static void addApplication(const std::string& identifier);

    // The list of the document under key; empty and unshared when it is not an array.
    static foundation::Array list(const foundation::Dictionary& document, std::string_view key);
    // The first rule whose "sectionID" equals the identifier, "Enabled" before
    // "Disabled"; none for an absent identifier.
    static std::optional<foundation::Dictionary> findRule(const foundation::Dictionary& document,
                                                          const std::optional<std::string>& identifier);
    // The rule's "items"; none when it is missing or not an array.
    static std::optional<foundation::Array> items(const foundation::Dictionary& rule);
    // The rule's "items", made an empty array first when missing or not an array.
    static foundation::Array ensureItems(foundation::Dictionary& rule);

    static foundation::Dictionary newRule(const std::string& identifier);
    // "type" = "message", "method" = "contains", "keyword" = "".
    static foundation::Dictionary newConditionItem();

    // True once the user chose "Do not remind again"; a missing or unreadable base
    // file or key reads as false.
    static bool reminderDeclined();
    static void declineReminder();

private:
    static foundation::Result<void> keepWhatASaveReplaces(const foundation::Dictionary& document);
};
