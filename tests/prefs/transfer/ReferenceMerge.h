/*
 * Merges the selected rules of an imported document into the "Enabled" and "Disabled" lists of
 * another. The selected rules are gathered first, in selection order, and then applied one at a
 * time, so a later rule sees what an earlier one did. Nothing is set back at the end: the merge
 * relies on the arrays it takes from the document sharing their storage with it.
 */
#pragma once

// The import merge done the slow, literal way, as the yardstick of the product's: every
// collected rule is a deep copy of its own, and each walks both lists by index, re-reading
// their length, replacing or extending every match before the next rule is looked at.
// It shares no code with the product's merge.

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace prefs::testsupport {

class ReferenceMerge {
public:
    // With empty lists and two imported rules for com.a, keywords 1 and 2, the first is added to
    // "Enabled" and the second matches it. Overwriting leaves one rule with 2; appending leaves
    // one rule with 1 and 2.
    static void merge(foundation::Dictionary& document, const foundation::Dictionary& imported,
                      const std::vector<std::string>& selection, bool append) {
        foundation::Array enabled = listOf(document, "Enabled");
        foundation::Array disabled = listOf(document, "Disabled");
        for (const foundation::Dictionary& collected : collect(imported, selection)) {
            // Covers both lists, and the search does not stop at a match, so duplicates in either
            // list are all changed.
            bool found = false;
            for (foundation::Array* list : {&enabled, &disabled}) {
                for (std::size_t index = 0; index < list->size(); ++index) {
                    std::optional<foundation::Dictionary> existing = (*list)[index].asDictionary();
                    // An existing entry that is no dictionary, or has no string "sectionID", never
                    // matches and stays as it is.
                    if (!existing || existing->string("sectionID") != collected.string("sectionID"))
                        continue;
                    found = true;
                    if (!append)
                        list->set(index, collected);
                    else
                        addItems(*existing, collected);
                }
            }
            // The rule goes to "Enabled" even if it was imported from "Disabled".
            if (!found)
                enabled.append(collected);
        }
    }

private:
    // An identifier selected twice has its rules collected twice.
    static std::vector<foundation::Dictionary> collect(const foundation::Dictionary& imported,
                                                       const std::vector<std::string>& selection) {
        std::vector<foundation::Dictionary> collected;
        for (const std::string& identifier : selection) {
            for (const char* key : {"Enabled", "Disabled"}) {
                for (const foundation::Value& value : imported.array(key).value_or(foundation::Array())) {
                    std::optional<foundation::Dictionary> rule = value.asDictionary();
                    if (rule && rule->string("sectionID") == identifier)
                        collected.push_back(rule->deepCopy());
                }
            }
        }
        return collected;
    }

    static foundation::Array listOf(foundation::Dictionary& document, const char* key) {
        if (std::optional<foundation::Array> list = document.array(key))
            return *list;
        // Stored and then fetched again, so that the caller gets the document's own array.
        document.set(key, foundation::Array());
        return *document.array(key);
    }

    static void addItems(foundation::Dictionary& existing, const foundation::Dictionary& collected) {
        std::optional<foundation::Array> added = collected.array("items");
        if (!added)
            return;
        if (!existing.array("items"))
            existing.set("items", foundation::Array());
        foundation::Array target = *existing.array("items");
        // Walking a copy keeps the loop finite even if target were the same array.
        for (const foundation::Value& item : added->topLevelCopy())
            target.append(item);
    }
};

} // namespace prefs::testsupport
