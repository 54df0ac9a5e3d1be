#pragma once

// What the stored rules do with one notification, read exactly as docs/rules.md states:
// Velmo on or off, the filter rule and which of its conditions matched, the action, the
// replacement rule and the texts shown, and whether Do Not Disturb lets it through. The
// files are given as read; nothing here reads or writes a file.

#include "platform/foundation/Value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct TestNotification {
    std::string app;
    std::string title;
    std::string subtitle;
    std::string message;
    bool doNotDisturb = false;
};

// The three files, as dictionaries (empty when missing or unreadable).
struct RuleFiles {
    foundation::Dictionary preferences;  // lan.kavor.velmo.prefs.plist
    foundation::Dictionary replacements; // lan.kavor.velmo.replace.plist
    foundation::Dictionary keywords;     // lan.kavor.velmo.dndkeywords.plist
};

struct RuleOutcome {
    bool paused = false; // Velmo is off
    // The filter rule, by its place in "Enabled", and the items of it that matched.
    std::optional<std::size_t> filterRule;
    std::vector<std::size_t> matchedItems;
    bool conditionsHold = false;
    bool taken = false; // the rule takes the notification
    std::string action; // of a rule that takes it; empty otherwise
    bool shown = true;  // as a banner (before Do Not Disturb)
    bool saved = false; // kept in the companion app's store
    bool sound = true;
    bool lightsScreen = true;
    std::optional<std::size_t> replacementRule;
    std::string shownApp, shownTitle, shownSubtitle, shownMessage;
    // While Do Not Disturb is on: whether it is let through, and by which keyword.
    bool heldBack = false;
    std::optional<std::string> keyword;
    // What happened, step by step, in words.
    std::vector<std::string> explanation;

    bool bannered() const { return shown && !heldBack; }
    foundation::Dictionary dictionary() const;
};

namespace ruleevaluator {

RuleOutcome evaluate(const TestNotification& notification, const RuleFiles& files);

// One condition, as docs/rules.md reads "type", "method" and "keyword".
bool matches(const foundation::Dictionary& condition, const TestNotification& notification);

} // namespace ruleevaluator
