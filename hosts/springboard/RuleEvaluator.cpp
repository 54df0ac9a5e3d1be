/*
 * Decides what the stored rules do with one notification and records each decision in a
 * RuleOutcome. evaluate() starts from the original texts, then runs the filter, the replacement
 * and Do Not Disturb in that order, each step reading what earlier ones left in the outcome. A
 * notification hidden by the filter skips the other two, and a paused state skips the first two.
 * Matching looks at the original notification throughout, so replaced texts never influence a
 * later step. The outcome can then be flattened into a dictionary for sending.
 */
#include "hosts/springboard/RuleEvaluator.h"

#include <memory>
#include <unicode/regex.h>
#include <unicode/unistr.h>

using foundation::Array;
using foundation::Dictionary;
using foundation::Value;

namespace {

// Steps of ICU's matching engine before a pattern counts as running too long.
constexpr std::int32_t regexTimeLimit = 200;

// The fallback is used only when string() gives nothing for the key; callers use it to supply the
// defaults of a rule.
std::string textOr(const Dictionary& dictionary, std::string_view key, std::string fallback) {
    auto text = dictionary.string(key);
    return text ? *text : fallback;
}

// The fallback stands for an absent key only; a value that is present goes through boolValue()
// whatever its type.
bool flagOr(const Dictionary& dictionary, std::string_view key, bool fallback) {
    const Value* value = dictionary.find(key);
    return value ? value->boolValue() : fallback;
}

// An absent list reads as an empty one, so the loops over rules and conditions need no check of
// their own.
Array arrayOf(const Dictionary& dictionary, std::string_view key) {
    auto array = dictionary.array(key);
    return array ? *array : Array();
}

// Returns a pointer into the notification, valid as long as that lives, or null for a type it does
// not know, which matches() turns into no match.
const std::string* field(const TestNotification& notification, std::string_view type) {
    if (type == "title")
        return &notification.title;
    if (type == "subtitle")
        return &notification.subtitle;
    if (type == "message")
        return &notification.message;
    return nullptr;
}

// Searches for the pattern anywhere in the text, so "code" matches "Your code is 12"; a pattern
// must use anchors to cover the whole text. A pattern that does not compile matches nothing.
bool regularMatch(const std::string& pattern, const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    icu::RegexMatcher matcher(icu::UnicodeString::fromUTF8(pattern), 0, status);
    if (U_FAILURE(status))
        return false;
    // The matcher keeps a reference to its input instead of a copy, so the subject needs a name
    // and must live until find() is done.
    icu::UnicodeString subject = icu::UnicodeString::fromUTF8(text);
    matcher.reset(subject);
    matcher.setTimeLimit(regexTimeLimit, status);
    bool found = matcher.find(status);
    // Running over the time limit makes find() set an error status, so a pattern that takes too
    // long counts as not matching.
    return U_SUCCESS(status) && found;
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string describeCondition(const Dictionary& condition) {
    return textOr(condition, "type", "?") + " " + textOr(condition, "method", "?") + " " +
           quoted(textOr(condition, "keyword", ""));
}

// Keeps the rule together with its place in "Enabled", since the outcome reports the place and the
// filter needs the contents.
struct FilterRule {
    std::size_t index;
    Dictionary rule;
};

// The first rule for the app wins, and later ones for the same app are not looked at, even if the
// first takes nothing. Entries that are not dictionaries are passed over but still count in the
// index.
std::optional<FilterRule> filterRuleOf(const TestNotification& notification, const Dictionary& preferences) {
    Array rules = arrayOf(preferences, "Enabled");
    for (std::size_t index = 0; index < rules.size(); ++index) {
        auto rule = rules[index].asDictionary();
        if (rule && rule->string("sectionID") == notification.app)
            return FilterRule{index, *rule};
    }
    return std::nullopt;
}

// Finds the app's rule, collects the conditions that match, combines them by "condition", and lets
// "mode" decide whether holding conditions take the notification or spare it. Only a rule that
// takes it gets to apply its action.
void applyFilter(const TestNotification& notification, const Dictionary& preferences, RuleOutcome& outcome) {
    auto found = filterRuleOf(notification, preferences);
    if (!found) {
        outcome.explanation.push_back("No filter rule for " + notification.app + " in \"Enabled\": shown.");
        return;
    }
    outcome.filterRule = found->index;
    const Dictionary& rule = found->rule;
    Array items = arrayOf(rule, "items");
    // Every condition is tested, even after a match, because "and" needs the full count and the
    // outcome lists all that matched. Indexes are stored from zero, while the explanation counts
    // from one.
    for (std::size_t index = 0; index < items.size(); ++index) {
        auto item = items[index].asDictionary();
        if (item && ruleevaluator::matches(*item, notification)) {
            outcome.matchedItems.push_back(index);
            outcome.explanation.push_back("Condition " + std::to_string(index + 1) +
                                          " matched: " + describeCondition(*item) + ".");
        }
    }
    std::string condition = textOr(rule, "condition", "or");
    std::string mode = textOr(rule, "mode", "blacklist");
    // With three items of which 0 and 2 match, "or" holds and "and" does not, as 2 is not 3. An
    // item that is not a dictionary still counts in items.size(), so it keeps "and" from holding.
    // An empty list holds under neither.
    if (condition == "or")
        outcome.conditionsHold = !outcome.matchedItems.empty();
    else if (condition == "and")
        outcome.conditionsHold = !items.empty() && outcome.matchedItems.size() == items.size();
    std::string described = "Filter rule " + std::to_string(found->index + 1) + " (" + mode + ", " +
                            condition + ", " + std::to_string(items.size()) + " conditions)";
    // Checked before taken is computed: an unknown mode would otherwise fall into the whitelist
    // branch and take whatever does not match.
    if ((condition != "or" && condition != "and") || (mode != "blacklist" && mode != "whitelist")) {
        outcome.explanation.push_back(described +
                                      " has a mode or condition it does not know: it takes nothing.");
        return;
    }
    // A blacklist takes what matches, a whitelist what does not. A whitelist without items
    // therefore takes every notification of its app, since its conditions never hold.
    outcome.taken = mode == "blacklist" ? outcome.conditionsHold : !outcome.conditionsHold;
    if (!outcome.taken) {
        outcome.explanation.push_back(described + (mode == "blacklist"
                                                       ? ": its conditions do not hold, shown."
                                                       : ": its conditions hold, let through."));
        return;
    }
    // A rule that names no action hides the notification and marks it as saved. The action is set
    // only from here on, so it stays empty for a rule that takes nothing.
    outcome.action = textOr(rule, "action", "saveVelmoApp");
    outcome.explanation.push_back(described + " takes it: action " + outcome.action + ".");
    if (outcome.action == "block") {
        outcome.shown = false;
    } else if (outcome.action == "saveVelmoApp") {
        outcome.shown = false;
        outcome.saved = true;
    } else if (outcome.action == "showDisplayNosound") {
        // This action and the two below leave shown alone, so the notification can still be
        // replaced and bannered; they change only sound and lightsScreen.
        outcome.sound = false;
    } else if (outcome.action == "showOffdisplayNosound") {
        outcome.sound = false;
        outcome.lightsScreen = false;
    } else if (outcome.action == "showOffdisplaySound") {
        outcome.lightsScreen = false;
    } else {
        outcome.explanation.push_back("The action " + quoted(outcome.action) +
                                      " is unknown: shown as it came.");
    }
}

// Here the rule itself is the condition, with "type", "method" and "keyword" beside its
// replacement texts. A rule of the same app that does not match is skipped and the search goes on;
// the first match ends it, so replacements never add up.
void applyReplacement(const TestNotification& notification, const Dictionary& replacements,
                      RuleOutcome& outcome) {
    Array rules = arrayOf(replacements, "Enabled");
    for (std::size_t index = 0; index < rules.size(); ++index) {
        auto rule = rules[index].asDictionary();
        if (!rule || rule->string("sectionID") != notification.app ||
            !ruleevaluator::matches(*rule, notification))
            continue;
        outcome.replacementRule = index;
        // An absent or empty replacement keeps the original text, so a rule can change the title
        // alone. The subtitle has no replacement.
        auto replace = [&](std::string_view key, std::string& shown) {
            std::string text = textOr(*rule, key, "");
            if (!text.empty())
                shown = text;
        };
        replace("replaceSectionID", outcome.shownApp);
        replace("replaceTitle", outcome.shownTitle);
        replace("replaceMessage", outcome.shownMessage);
        outcome.explanation.push_back("Replacement rule " + std::to_string(index + 1) + " matched (" +
                                      describeCondition(*rule) + "): shown as " + outcome.shownApp + ", " +
                                      quoted(outcome.shownTitle) + ", " + quoted(outcome.shownMessage) + ".");
        return;
    }
    outcome.explanation.push_back("No replacement rule matched.");
}

// Returns the first keyword, in list order, found in the title, subtitle or message as plain
// case-sensitive text. Empty keywords are skipped because find() would locate them in any text and
// let everything through.
std::optional<std::string> penetratingKeyword(const TestNotification& notification,
                                              const Dictionary& keywords) {
    for (const Value& value : arrayOf(keywords, "dndkeywords")) {
        const std::string* keyword = value.asString();
        if (keyword == nullptr || keyword->empty())
            continue;
        for (const std::string* text : {&notification.title, &notification.subtitle, &notification.message}) {
            if (text->find(*keyword) != std::string::npos)
                return *keyword;
        }
    }
    return std::nullopt;
}

void applyDoNotDisturb(const TestNotification& notification, const RuleFiles& files, RuleOutcome& outcome) {
    // For a notification the filter already hid, heldBack stays false; false there does not mean
    // it was let through.
    if (!notification.doNotDisturb || !outcome.shown)
        return;
    // Exceptions need both switches, and their defaults differ: without stored values
    // "dndAllowEnabled" is off and "dndAllowKeywords" on. While paused no exception applies, so Do
    // Not Disturb holds everything back.
    bool exceptions = !outcome.paused && flagOr(files.preferences, "dndAllowEnabled", false) &&
                      flagOr(files.preferences, "dndAllowKeywords", true);
    if (exceptions)
        outcome.keyword = penetratingKeyword(notification, files.keywords);
    outcome.heldBack = !outcome.keyword;
    if (outcome.keyword)
        outcome.explanation.push_back("Do Not Disturb is on: the keyword " + quoted(*outcome.keyword) +
                                      " lets it through.");
    else
        outcome.explanation.push_back(std::string("Do Not Disturb is on: held back (") +
                                      (exceptions ? "no keyword matched" : "keyword exceptions are off") +
                                      ").");
}

} // namespace

namespace ruleevaluator {

// A condition missing any of its three parts, with an empty keyword or with an unknown method
// never matches. Both filter items and whole replacement rules come through here.
bool matches(const Dictionary& condition, const TestNotification& notification) {
    auto type = condition.string("type");
    auto method = condition.string("method");
    auto keyword = condition.string("keyword");
    const std::string* text = type ? field(notification, *type) : nullptr;
    if (text == nullptr || !method || !keyword || keyword->empty())
        return false;
    if (*method == "contains")
        return text->find(*keyword) != std::string::npos;
    if (*method == "regular")
        return regularMatch(*keyword, *text);
    return false;
}

RuleOutcome evaluate(const TestNotification& notification, const RuleFiles& files) {
    RuleOutcome outcome;
    outcome.shownApp = notification.app;
    outcome.shownTitle = notification.title;
    outcome.shownSubtitle = notification.subtitle;
    outcome.shownMessage = notification.message;
    // The lowercase "enabled" is the main switch and on when absent; "Enabled" in the same
    // dictionary is the list of filter rules.
    outcome.paused = !flagOr(files.preferences, "enabled", true);
    if (outcome.paused) {
        outcome.explanation.push_back("Velmo is off: no rule applies, shown as it came.");
    } else {
        applyFilter(notification, files.preferences, outcome);
        if (outcome.shown)
            applyReplacement(notification, files.replacements, outcome);
    }
    // Runs even when paused, because Do Not Disturb is a state of the notification and not one of
    // the rules.
    applyDoNotDisturb(notification, files, outcome);
    return outcome;
}

} // namespace ruleevaluator

// The indexes go out from zero as stored, cast to the signed 64-bit type used for integers here.
Dictionary RuleOutcome::dictionary() const {
    Array matched;
    for (std::size_t item : matchedItems)
        matched.append(static_cast<std::int64_t>(item));
    Array steps;
    for (const std::string& step : explanation)
        steps.append(step);
    Dictionary out{
        {"paused", paused},
        {"matchedItems", matched},
        {"conditionsHold", conditionsHold},
        {"taken", taken},
        {"action", action},
        {"shown", shown},
        {"saved", saved},
        {"sound", sound},
        {"lightsScreen", lightsScreen},
        {"heldBack", heldBack},
        {"bannered", bannered()},
        {"shownAs", Dictionary{{"app", shownApp},
                               {"title", shownTitle},
                               {"subtitle", shownSubtitle},
                               {"message", shownMessage}}},
        {"explanation", steps},
    };
    // These three keys are left out when unset, so a reader must test for the key; an index of 0
    // means the first rule, not none.
    if (filterRule)
        out.set("filterRule", static_cast<std::int64_t>(*filterRule));
    if (replacementRule)
        out.set("replacementRule", static_cast<std::int64_t>(*replacementRule));
    if (keyword)
        out.set("keyword", *keyword);
    return out;
}
