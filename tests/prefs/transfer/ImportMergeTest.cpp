// The two merges through the import screen: the main preference file before, the
// imported dictionary, a choice in the merge-type alert, the file after.

#include "tests/prefs/transfer/ImportScreens.h"

#include <gmock/gmock.h>

using foundation::Array;
using foundation::Dictionary;
using namespace prefs::testsupport;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

Dictionary lists(Array enabled, Array disabled = {}) {
    return Dictionary{{"Enabled", enabled}, {"Disabled", disabled}};
}

struct MergeCase {
    const char* name;
    Dictionary main;
    Dictionary imported;
    const char* mergeType;
    std::vector<std::string> enabled;
    std::vector<std::string> disabled;
};

std::ostream& operator<<(std::ostream& out, const MergeCase& merge) {
    return out << merge.name;
}

class MergeTable : public ImportScreens, public testing::WithParamInterface<MergeCase> {};

TEST_P(MergeTable, ChoosingTheMergeTypeWritesTheMergedLists) {
    const MergeCase& merge = GetParam();
    writeMain(merge.main);
    auto screen = openAnswered(merge.imported);
    confirm(*screen, merge.mergeType);
    EXPECT_THAT(stored("Enabled"), ElementsAreArray(merge.enabled));
    EXPECT_THAT(stored("Disabled"), ElementsAreArray(merge.disabled));
}

// Every listed application starts selected, so these merges take every imported rule;
// an application with rules in both imported lists is selected twice.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeTable,
    testing::Values(MergeCase{"OverwriteReplacesTheRuleInBothLists",
                              lists({rule("com.a", {"old"})}, {rule("com.a", {"off"})}),
                              lists({rule("com.a", {"new"})}),
                              "Overwrite",
                              {"com.a:new"},
                              {"com.a:new"}},
                    MergeCase{"OverwriteKeepsEachRuleInItsOwnList",
                              lists({rule("com.b", {"on"})}, {rule("com.a", {"off"})}),
                              lists({rule("com.a", {"imported-on"})}, {rule("com.b", {"imported-off"})}),
                              "Overwrite",
                              {"com.b:imported-off"},
                              {"com.a:imported-on"}},
                    MergeCase{"OverwritePutsNewAppsAtTheEndOfEnabled",
                              lists({rule("com.x", {"mine"})}),
                              lists({rule("com.b", {"b"})}, {rule("com.a", {"a"})}),
                              "Overwrite",
                              {"com.x:mine", "com.b:b", "com.a:a"},
                              {}},
                    MergeCase{"AppendPutsNewAppsAtTheEndOfEnabled",
                              lists({rule("com.x", {"mine"})}),
                              lists({rule("com.b", {"b"})}, {rule("com.a", {"a"})}),
                              "Append",
                              {"com.x:mine", "com.b:b", "com.a:a"},
                              {}},
                    MergeCase{"AppendAddsItemsAfterTheRulesOwnDuplicatesIncluded",
                              lists({rule("com.a", {"k1", "k2"})}, {rule("com.a", {"k0"})}),
                              lists({rule("com.a", {"k2", "k3"})}),
                              "Append",
                              {"com.a:k1,k2,k2,k3"},
                              {"com.a:k0,k2,k3"}},
                    // The selection holds com.a twice: its two rules are collected twice each.
                    MergeCase{"OverwriteOfTwoRulesOfOneNewAppLastWins",
                              lists({}),
                              lists({rule("com.a", {"first"})}, {rule("com.a", {"second"})}),
                              "Overwrite",
                              {"com.a:second"},
                              {}},
                    // The first copy is appended as the new rule and shares its items with the third,
                    // so the third adds what that list holds by then, once.
                    MergeCase{"AppendOfTwoRulesOfOneNewAppAddsEveryItem",
                              lists({}),
                              lists({rule("com.a", {"first"})}, {rule("com.a", {"second"})}),
                              "Append",
                              {"com.a:first,second,first,second,second"},
                              {}},
                    MergeCase{"AppendOfARuleSelectedTwiceToAnExistingRule",
                              lists({rule("com.a", {"k0"})}),
                              lists({rule("com.a", {"k1"})}, {rule("com.a", {"k2"})}),
                              "Append",
                              {"com.a:k0,k1,k2,k1,k2"},
                              {}},
                    MergeCase{"AMissingMainFileGetsBothLists",
                              Dictionary(),
                              lists({}, {rule("com.a", {"a"})}),
                              "Append",
                              {"com.a:a"},
                              {}},
                    MergeCase{"AMainListThatIsNoArrayIsReplaced",
                              Dictionary{{"Enabled", "garbage"}},
                              lists({rule("com.a", {"a"})}),
                              "Overwrite",
                              {"com.a:a"},
                              {}},
                    MergeCase{"MainRulesThatAreNoDictionariesStayAsTheyAre",
                              Dictionary{{"Enabled", Array{"stray", rule("com.a", {"old"})}}},
                              lists({rule("com.a", {"new"})}),
                              "Overwrite",
                              {"?", "com.a:new"},
                              {}},
                    MergeCase{"ImportedValuesOfTheWrongTypeAreSkipped",
                              lists({rule("com.a", {"k0"})}),
                              Dictionary{{"Enabled",
                                          Array{"stray", Dictionary{{"sectionID", 7}, {"items", Array()}},
                                                Dictionary{{"sectionID", "com.a"}, {"items", "not a list"}},
                                                Dictionary{{"items", Array()}}, rule("com.b", {"b"})}},
                                         {"Disabled", "not a list"}},
                              "Append",
                              {"com.a:k0", "com.b:b"},
                              {}}),
    [](const testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

TEST_F(ImportScreens, AppendKeepsTheExistingRulesOtherKeys) {
    Dictionary mine = rule("com.a", {"k1"});
    mine.set("mode", "whitelist");
    mine.set("condition", "and");
    mine.set("action", "block");
    mine.set("note", "kept");
    Dictionary withoutItems{{"sectionID", "com.b"}, {"mode", "whitelist"}};
    writeMain(Dictionary{{"Enabled", Array{mine, withoutItems}}, {"Disabled", Array()}, {"General", 1}});
    auto screen = openAnswered(lists({rule("com.a", {"k2"}), rule("com.b", {"b"})}));
    confirm(*screen, "Append");

    Dictionary merged = mainFile().dictionary;
    EXPECT_EQ(merged.find("General")->integerValue(), 1);
    Dictionary first = *merged.array("Enabled")->at(0).asDictionary();
    EXPECT_EQ(first.string("mode"), "whitelist");
    EXPECT_EQ(first.string("condition"), "and");
    EXPECT_EQ(first.string("action"), "block");
    EXPECT_EQ(first.string("note"), "kept");
    // A rule without "items" gets a list for the imported ones.
    EXPECT_THAT(stored("Enabled"), ElementsAre("com.a:k1,k2", "com.b:b"));
}

TEST_F(ImportScreens, TheMergeWritesOnceAndPostsNothing) {
    writeMain(lists({rule("com.a", {"old"})}));
    auto screen = openAnswered(lists({rule("com.a", {"new"})}));
    foundation::Recorder::shared().clear();
    confirm(*screen, "Overwrite");
    EXPECT_EQ(stack.writesOf(FilterRuleStore::mainFilePath), 1u);
    EXPECT_TRUE(foundation::Recorder::shared()
                    .eventsOfKind(foundation::Recorder::kindDistributedNotification)
                    .empty());
    EXPECT_TRUE(
        foundation::Recorder::shared().eventsOfKind(foundation::Recorder::kindDarwinNotification).empty());
}

TEST_F(ImportScreens, CancelInTheMergeTypeAlertChangesNothing) {
    writeMain(lists({rule("com.a", {"old"})}));
    auto screen = openAnswered(lists({rule("com.a", {"new"})}));
    foundation::Recorder::shared().clear();
    confirm(*screen, "Cancel");
    EXPECT_EQ(stack.writesOf(FilterRuleStore::mainFilePath), 0u);
    EXPECT_EQ(stack.alert(), nullptr);
    EXPECT_EQ(stack.top(), screen);
}

} // namespace
