#pragma once

// The replacement rules file, "lan.kavor.velmo.replace.plist": a dictionary whose
// "Enabled" list holds one dictionary of seven strings per rule, in the order the user
// made them. The list screen loads, saves and appends through here, the editor saves.
// Nothing is posted after a write: the notification extension reads the file itself.

#include "contract/Names.h"
#include "platform/foundation/Value.h"

#include <string>
#include <string_view>

class ReplacementFile {
public:
    static constexpr const char* path = contract::replacementsFile;
    static constexpr const char* rulesKey = "Enabled";

    // The file's contents with "Enabled" guaranteed to be a list. A missing or unreadable
    // file gives only the empty list; the file's other keys are kept.
    static foundation::Dictionary load();
    // Writes the contents whole and atomically; a failed write is ignored.
    static void save(const foundation::Dictionary& contents);
    // Reads the file afresh, appends a new rule for the application and writes it back.
    // An application may have any number of rules.
    static void appendRule(const std::string& sectionID);

    // The rule a pick creates: the application, "title", "contains", the rest empty.
    static foundation::Dictionary newRule(const std::string& sectionID);
    // The contents' rule list, shared; an unshared empty list when there is none.
    static foundation::Array rulesOf(const foundation::Dictionary& contents);
    // A rule's value for a key; empty when the rule is not a dictionary or the value
    // is not a string.
    static std::string valueOf(const foundation::Value& rule, std::string_view key);
};
