// The reading of the stored rules that docs/rules.md states, as a table of cases: each
// a set of files, a notification, and what the rules do with it.

#include "hosts/springboard/RuleEvaluator.h"

#include <gtest/gtest.h>

using foundation::Array;
using foundation::Dictionary;

namespace {

// Default app for the rules and for the notifications built below, so the two meet on the same app
// unless a case passes another one, such as "com.other".
constexpr const char* weChat = "com.tencent.xin";

// Nothing here checks the three strings, so a case can also build an item with a type or method
// the evaluator does not know, such as "body" or "fuzzy".
Dictionary item(std::string type, std::string method, std::string keyword) {
    return Dictionary{
        {"type", std::move(type)}, {"method", std::move(method)}, {"keyword", std::move(keyword)}};
}

// Builds one filter rule. The items keep their order, since the cases name matched items by their
// position in this list.
Dictionary rule(std::string mode, std::string condition, std::string action, Array items,
                std::string app = weChat) {
    Dictionary made{{"sectionID", std::move(app)},
                    {"mode", std::move(mode)},
                    {"condition", std::move(condition)},
                    {"items", std::move(items)}};
    // An empty action leaves the key out altogether, so the case "a missing action saves" tests an
    // absent key and not an empty string.
    if (!action.empty())
        made.set("action", std::move(action));
    return made;
}

// Builds a replacement rule on top of an item() dictionary. Its type, method and keyword lie flat
// beside the other keys, so such a rule has exactly one condition, where a filter rule holds a
// list under "items".
Dictionary replacement(Dictionary condition, std::string app, std::string title, std::string message,
                       std::string section = weChat) {
    condition.set("sectionID", std::move(section));
    // The three replacement keys are written even when empty, unlike the action in rule(). An
    // empty value is a case of its own: it keeps what the notification had.
    condition.set("replaceSectionID", std::move(app));
    condition.set("replaceTitle", std::move(title));
    condition.set("replaceMessage", std::move(message));
    return condition;
}

// Fills only the preferences and leaves the replacements and the Do Not Disturb keywords empty.
// Extra settings go in through more. The keys differ by case alone: "Enabled" holds the list of
// rules, while "enabled" is the switch that turns everything off.
RuleFiles filters(Array enabled, Dictionary more = {}) {
    Dictionary preferences = more;
    preferences.set("Enabled", std::move(enabled));
    return RuleFiles{preferences, {}, {}};
}

// The subtitle comes last here because few cases need it, but it stands before the message in
// TestNotification, so the order changes on the way. Do Not Disturb starts off, and a test that
// needs it sets it on the result.
TestNotification notification(std::string title, std::string message, std::string subtitle = "") {
    return TestNotification{weChat, std::move(title), std::move(subtitle), std::move(message), false};
}

// The defaults describe a notification that no rule touched, so a case writes {} for that. The
// rows fill the fields by position, so a new or moved field changes the meaning of every row that
// gives values.
struct Expected {
    bool shown = true;
    bool saved = false;
    // Stays empty when the rule did not take the notification, even if some of its items matched.
    std::string action;
    // Zero-based positions in the rule's items, in rising order. They are expected also when the
    // rule as a whole does not apply: with "and" and one match of two, the outcome is {0} with no
    // action.
    std::vector<std::size_t> matchedItems;
    bool sound = true;
    bool lightsScreen = true;
};

struct Case {
    const char* what;
    RuleFiles files;
    TestNotification notification;
    Expected expected;
};

// A blacklist acts when its condition is met, a whitelist when it is not. With "and" and one match
// of two the condition fails, so the blacklist lets the notification through and the whitelist
// blocks it. A rule without items counts as not met, also with "and": the whitelist then takes
// everything and the blacklist nothing.
TEST(RuleEvaluator, FilterRulesReadAsTheDocumentSays) {
    // Each item looks at a different text, so the notification chooses the matches: "Hi" with "广告"
    // gives {0}, "Promo day" with "广告" gives {0, 1}, and "PROMO" gives none because of its case.
    const Array adItems{item("message", "contains", "广告"), item("title", "contains", "Promo")};
    // Some texts are chosen so that a wrong reading would show. The message "([" equals its
    // invalid expression, so falling back to a plain search would match. In "^.告$" the dot must
    // take 广 whole, which is three bytes in UTF-8. The expression "(a+)+$" on forty letters and a
    // "!" makes a backtracking matcher try an exponential number of splits, so the evaluator has
    // to give up and report no match.
    const std::vector<Case> cases = {
        {"no rule for the app", filters({}), notification("Hi", "广告"), {}},
        {"a rule of another app",
         filters({rule("blacklist", "or", "block", adItems, "com.other")}),
         notification("Hi", "广告"),
         {}},
        {"blacklist, or: one item matches",
         filters({rule("blacklist", "or", "block", adItems)}),
         notification("Hi", "新广告"),
         {false, false, "block", {0}}},
        {"blacklist, or: nothing matches",
         filters({rule("blacklist", "or", "block", adItems)}),
         notification("Hi", "hello"),
         {}},
        {"blacklist, and: only one of two",
         filters({rule("blacklist", "and", "block", adItems)}),
         notification("Hi", "广告"),
         {true, false, "", {0}}},
        {"blacklist, and: both",
         filters({rule("blacklist", "and", "block", adItems)}),
         notification("Promo day", "广告"),
         {false, false, "block", {0, 1}}},
        {"whitelist, or: a match passes untouched",
         filters({rule("whitelist", "or", "block", adItems)}),
         notification("Hi", "广告"),
         {true, false, "", {0}}},
        {"whitelist, or: the rest is taken",
         filters({rule("whitelist", "or", "saveVelmoApp", adItems)}),
         notification("Hi", "hello"),
         {false, true, "saveVelmoApp", {}}},
        {"whitelist, and: one of two is not enough",
         filters({rule("whitelist", "and", "block", adItems)}),
         notification("Hi", "广告"),
         {false, false, "block", {0}}},
        {"whitelist without items takes everything",
         filters({rule("whitelist", "or", "block", {})}),
         notification("Hi", "hello"),
         {false, false, "block", {}}},
        {"blacklist without items takes nothing, also with and",
         filters({rule("blacklist", "and", "block", {})}),
         notification("Hi", "hello"),
         {}},
        {"contains is case-sensitive",
         filters({rule("blacklist", "or", "block", adItems)}),
         notification("PROMO", "x"),
         {}},
        {"a regular expression searches the text",
         filters({rule("blacklist", "or", "block", {item("message", "regular", "^\\d{4,6}$")})}),
         notification("Code", "482913"),
         {false, false, "block", {0}}},
        {"a regular expression works on characters, not bytes",
         filters({rule("blacklist", "or", "block", {item("title", "regular", "^.告$")})}),
         notification("广告", "x"),
         {false, false, "block", {0}}},
        {"an invalid regular expression matches nothing",
         filters({rule("blacklist", "or", "block", {item("message", "regular", "([")})}),
         notification("Hi", "(["),
         {}},
        {"an expression that runs too long matches nothing",
         filters({rule("blacklist", "or", "block", {item("message", "regular", "(a+)+$")})}),
         notification("Hi", std::string(40, 'a') + "!"),
         {}},
        {"an empty keyword matches nothing",
         filters({rule("blacklist", "or", "block", {item("message", "contains", "")})}),
         notification("Hi", "anything"),
         {}},
        {"the subtitle is a text of its own",
         filters({rule("blacklist", "or", "block", {item("subtitle", "contains", "group")})}),
         notification("Hi", "x", "work group"),
         {false, false, "block", {0}}},
        {"an unknown type or method matches nothing",
         filters({rule("blacklist", "or", "block",
                       {item("body", "contains", "x"), item("message", "fuzzy", "x")})}),
         notification("x", "x"),
         {}},
        {"a missing action saves",
         filters({rule("blacklist", "or", "", adItems)}),
         notification("Hi", "广告"),
         {false, true, "saveVelmoApp", {0}}},
        {"show on display without sound",
         filters({rule("blacklist", "or", "showDisplayNosound", adItems)}),
         notification("Hi", "广告"),
         {true, false, "showDisplayNosound", {0}, false, true}},
        {"show off display without sound",
         filters({rule("blacklist", "or", "showOffdisplayNosound", adItems)}),
         notification("Hi", "广告"),
         {true, false, "showOffdisplayNosound", {0}, false, false}},
        {"show off display with sound",
         filters({rule("blacklist", "or", "showOffdisplaySound", adItems)}),
         notification("Hi", "广告"),
         {true, false, "showOffdisplaySound", {0}, true, false}},
        {"an unknown action shows it as it came",
         filters({rule("blacklist", "or", "explode", adItems)}),
         notification("Hi", "广告"),
         {true, false, "explode", {0}}},
        {"an unknown mode takes nothing",
         filters({rule("greylist", "or", "block", adItems)}),
         notification("Hi", "广告"),
         {true, false, "", {0}}},
        {"the first rule of the app decides",
         filters(
             {rule("blacklist", "or", "saveVelmoApp", adItems), rule("blacklist", "or", "block", adItems)}),
         notification("Hi", "广告"),
         {false, true, "saveVelmoApp", {0}}},
        {"Velmo off: nothing applies",
         filters({rule("blacklist", "or", "block", adItems)}, Dictionary{{"enabled", false}}),
         notification("Hi", "广告"),
         {}},
    };
    for (const Case& testCase : cases) {
        // Adds the row's name to any failure below, since all rows share the same assertions.
        SCOPED_TRACE(testCase.what);
        RuleOutcome outcome = ruleevaluator::evaluate(testCase.notification, testCase.files);
        // The checks are EXPECT and not ASSERT, so a failing row still reports its other fields
        // and the later rows still run.
        EXPECT_EQ(outcome.shown, testCase.expected.shown);
        EXPECT_EQ(outcome.saved, testCase.expected.saved);
        EXPECT_EQ(outcome.action, testCase.expected.action);
        EXPECT_EQ(outcome.matchedItems, testCase.expected.matchedItems);
        EXPECT_EQ(outcome.sound, testCase.expected.sound);
        EXPECT_EQ(outcome.lightsScreen, testCase.expected.lightsScreen);
        // An explanation is required for every outcome, also when no rule applied. Its wording is
        // left open.
        EXPECT_FALSE(outcome.explanation.empty());
    }
}

// All rows use the same notification, "Boss", "team" and "hi", so they differ only in their rules.
TEST(RuleEvaluator, ReplacementRulesRewriteWhatIsShown) {
    struct ReplacementCase {
        const char* what;
        Array rules;
        Array filterRules;
        std::string app, title, subtitle, message;
        // Position of the rule that was applied, counted from zero. Zero therefore means the first
        // rule, and nullopt means that none was applied.
        std::optional<std::size_t> rule;
    };
    // In the row with three rules, rule 0 finds no "nobody" in the title, and rule 1 matches
    // because "hi" begins with h. Rule 2 would match too but is not used, so the title becomes
    // "Second" and the index is 1. In the blocked row both rules match "Boss", which shows that
    // the filter decides before any replacement.
    const std::vector<ReplacementCase> cases = {
        {"every field replaced",
         {replacement(item("title", "contains", "Boss"), "com.apple.MobileSMS", "Someone", "A message")},
         {},
         "com.apple.MobileSMS",
         "Someone",
         "team",
         "A message",
         0},
        {"empty replacements keep the notification's own",
         {replacement(item("title", "contains", "Boss"), "", "", "")},
         {},
         weChat,
         "Boss",
         "team",
         "hi",
         0},
        {"the first matching rule only",
         {replacement(item("title", "contains", "nobody"), "", "Not me", ""),
          replacement(item("message", "regular", "^h"), "", "Second", ""),
          replacement(item("message", "contains", "hi"), "", "Third", "")},
         {},
         weChat,
         "Second",
         "team",
         "hi",
         1},
        {"a rule of another app",
         {replacement(item("title", "contains", "Boss"), "", "X", "", "com.other")},
         {},
         weChat,
         "Boss",
         "team",
         "hi",
         std::nullopt},
        {"a blocked notification is not rewritten",
         {replacement(item("title", "contains", "Boss"), "", "X", "")},
         {rule("blacklist", "or", "block", {item("title", "contains", "Boss")})},
         weChat,
         "Boss",
         "team",
         "hi",
         std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        RuleFiles files = filters(testCase.filterRules);
        // The replacement rules sit under the same "Enabled" key as the filter rules but in a file
        // of their own, so the two lists do not mix.
        files.replacements = Dictionary{{"Enabled", testCase.rules}};
        RuleOutcome outcome = ruleevaluator::evaluate(notification("Boss", "hi", "team"), files);
        EXPECT_EQ(outcome.replacementRule, testCase.rule);
        EXPECT_EQ(outcome.shownApp, testCase.app);
        EXPECT_EQ(outcome.shownTitle, testCase.title);
        EXPECT_EQ(outcome.shownSubtitle, testCase.subtitle) << "the subtitle is never replaced";
        EXPECT_EQ(outcome.shownMessage, testCase.message);
    }
}

TEST(RuleEvaluator, DoNotDisturbKeywordsLetANotificationThrough) {
    // Sets only the main switch and leaves out "dndAllowKeywords". The row where "urgent" gets
    // through shows that this absent key counts as on, whereas an absent "dndAllowEnabled" counts
    // as off.
    const Dictionary exceptionsOn{{"dndAllowEnabled", true}};
    struct DndCase {
        const char* what;
        Dictionary preferences;
        Array keywords;
        bool doNotDisturb;
        bool heldBack;
        // The keyword that let the notification through. It stays nullopt when Do Not Disturb is
        // off, even if the message contains a listed keyword.
        std::optional<std::string> keyword;
    };
    // The empty keyword stands first in its row on purpose. Every text contains the empty string,
    // so without special treatment it would be reported in place of "urgent".
    const std::vector<DndCase> cases = {
        {"Do Not Disturb off: the keywords do nothing", exceptionsOn, {"urgent"}, false, false, std::nullopt},
        {"a keyword in the message lets it through",
         exceptionsOn,
         {"", "nope", "urgent"},
         true,
         false,
         std::string("urgent")},
        {"no keyword matches", exceptionsOn, {"nope"}, true, true, std::nullopt},
        {"keywords are case-sensitive", exceptionsOn, {"URGENT"}, true, true, std::nullopt},
        {"exceptions off by default", {}, {"urgent"}, true, true, std::nullopt},
        {"keyword exceptions switched off",
         Dictionary{{"dndAllowEnabled", true}, {"dndAllowKeywords", false}},
         {"urgent"},
         true,
         true,
         std::nullopt},
        {"Velmo off: no exception",
         Dictionary{{"dndAllowEnabled", true}, {"enabled", false}},
         {"urgent"},
         true,
         true,
         std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        RuleFiles files{testCase.preferences, {}, Dictionary{{"dndkeywords", testCase.keywords}}};
        TestNotification posted = notification("Alert", "an urgent call");
        posted.doNotDisturb = testCase.doNotDisturb;
        RuleOutcome outcome = ruleevaluator::evaluate(posted, files);
        EXPECT_EQ(outcome.heldBack, testCase.heldBack);
        EXPECT_EQ(outcome.keyword, testCase.keyword);
        // These rows have no filter rules, so the notification counts as shown and only being held
        // back can keep the banner away.
        EXPECT_EQ(outcome.bannered(), !testCase.heldBack);
    }
    // A notification the filter does not show is no matter for Do Not Disturb.
    RuleFiles blocked = filters({rule("blacklist", "or", "block", {item("message", "contains", "urgent")})});
    TestNotification posted = notification("Alert", "an urgent call");
    // With Do Not Disturb on and no exception set, this notification would be held back if the
    // filter had shown it. The expected false therefore comes from the block.
    posted.doNotDisturb = true;
    EXPECT_FALSE(ruleevaluator::evaluate(posted, blocked).heldBack);
}

TEST(RuleEvaluator, StoredValuesOfTheWrongTypeAreNoRules) {
    // Puts a wrong type at two depths: a string where the list of rules belongs, and lists whose
    // entries are neither rules nor keywords. The evaluator has to pass over them and still return
    // a normal outcome.
    RuleFiles files{Dictionary{{"Enabled", "not a list"}}, Dictionary{{"Enabled", Array{"not a rule", 3}}},
                    Dictionary{{"dndkeywords", Array{Array{}, 5}}}};
    TestNotification posted = notification("Hi", "there");
    posted.doNotDisturb = true;
    RuleOutcome outcome = ruleevaluator::evaluate(posted, files);
    EXPECT_TRUE(outcome.shown);
    EXPECT_FALSE(outcome.filterRule);
    EXPECT_FALSE(outcome.replacementRule);
    EXPECT_TRUE(outcome.heldBack);

    // Starts from a rule that would block "there", so the notification is shown only because of
    // the items put in next.
    Dictionary odd = rule("blacklist", "or", "block", {item("message", "contains", "there")});
    // The first entry is no dictionary. The second has a fitting method and keyword, but its type
    // is a number, so it names no text to search. No item matches, and a blacklist without a match
    // lets the notification through.
    odd.set("items", Array{"text", Dictionary{{"type", 1}, {"method", "contains"}, {"keyword", "there"}}});
    EXPECT_TRUE(ruleevaluator::evaluate(notification("Hi", "there"), filters({odd})).shown);
}

} // namespace
