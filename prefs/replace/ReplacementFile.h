#pragma once

// The replacement rules file, "lan.kavor.velmo.replace.plist": a dictionary whose
// "Enabled" list holds one dictionary of seven strings per rule, in the order the user
// made them. The list screen loads, saves and appends through here, the editor saves.
// Nothing is posted after a write: the notification extension reads the file itself.

#include "contract/Names.h"
#include "platform/foundation/Value.h"

#include <string>
#include <string_view>

namespace replacementfile {

inline constexpr const char* path = contract::replacementsFile;
inline constexpr const char* rulesKey = "Enabled";

// The file's contents with "Enabled" guaranteed to be a list. A missing or unreadable
// file gives only the empty list; the file's other keys are kept.
foundation::Dictionary load();
// Writes the contents whole and atomically; a failed write is ignored.
void save(const foundation::Dictionary& contents);
// Reads the file afresh, appends a new rule for the application and writes it back.
// An application may have any number of rules.
void appendRule(const std::string& sectionID);

// The rule a pick creates: the application, "title", "contains", the rest empty.
foundation::Dictionary newRule(const std::string& sectionID);
// The contents' rule list, shared; an unshared empty list when there is none.
foundation::Array rulesOf(const foundation::Dictionary& contents);
// A rule's value for a key; empty when the rule is not a dictionary or the value
// is not a string.
std::string valueOf(const foundation::Value& rule, std::string_view key);

} // namespace replacementfile
