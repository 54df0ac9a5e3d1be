// The two merges through the import screen: the main preference file before, the
// imported dictionary, a choice in the merge-type alert, the file after.

#include "prefs/root/ImportMerge.h"

#include "tests/prefs/transfer/ImportScreens.h"
#include "tests/prefs/transfer/ReferenceMerge.h"
#include "tests/support/Plistlib.h"

#include <gmock/gmock.h>
#include <random>

using foundation::Array;
using foundation::Dictionary;
using namespace prefs::testsupport;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

// Both keys are present even when a list is empty. Cases that need a missing key or a wrong type
// build their dictionary directly.
Dictionary lists(Array enabled, Array disabled = {}) {
    return Dictionary{{"Enabled", enabled}, {"Disabled", disabled}};
}

// The expected lists use one text for each rule, "identifier:keyword,keyword", with "?" for an
// entry that is not a dictionary.
struct MergeCase {
    const char* name;
    Dictionary main;
    Dictionary imported;
    // The title of the action to tap in the merge-type alert, not a value of the merge's own type.
    const char* mergeType;
    std::vector<std::string> enabled;
    std::vector<std::string> disabled;
};

// Makes googletest print the case's name in its messages instead of the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const MergeCase& merge) {
    return out << merge.name;
}

class MergeTable : public ImportScreens, public testing::WithParamInterface<MergeCase> {};

TEST_P(MergeTable, ChoosingTheMergeTypeWritesTheMergedLists) {
    const MergeCase& merge = GetParam();
    // The main file has to be in place before the choice is confirmed, as the merge starts from
    // what it holds.
    writeMain(merge.main);
    auto screen = openAnswered(merge.imported);
    confirm(*screen, merge.mergeType);
    // The matcher compares order too. That matters because new rules belong after the existing
    // ones and added items after the rule's own, which a comparison of contents alone would not
    // notice.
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
                    // The first copy is appended as the new rule; each later copy adds its own items.
                    MergeCase{"AppendOfTwoRulesOfOneNewAppAddsEveryItem",
                              lists({}),
                              lists({rule("com.a", {"first"})}, {rule("com.a", {"second"})}),
                              "Append",
                              {"com.a:first,second,first,second"},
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
    // The four keys set below are beyond what Append has to touch, and "note" is one without any
    // meaning to the rules, so a merge that rebuilt a rule from known keys would lose it.
    Dictionary mine = rule("com.a", {"k1"});
    mine.set("mode", "whitelist");
    mine.set("condition", "and");
    mine.set("action", "block");
    mine.set("note", "kept");
    // This rule has no "items" at all, so Append must make the list before it can add to it.
    Dictionary withoutItems{{"sectionID", "com.b"}, {"mode", "whitelist"}};
    // "General" lies beside the two lists and shows whether the rest of the main file survives the
    // merge.
    writeMain(Dictionary{{"Enabled", Array{mine, withoutItems}}, {"Disabled", Array()}, {"General", 1}});
    auto screen = openAnswered(lists({rule("com.a", {"k2"}), rule("com.b", {"b"})}));
    confirm(*screen, "Append");

    Dictionary merged = mainFile().dictionary;
    EXPECT_EQ(merged.find("General")->integerValue(), 1);
    // The existing rule is expected at its old position, as Append changes it in place and does
    // not move it to the end.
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
    // Cleared after the setup, so that what is counted below comes from the confirmation alone and
    // not from writing the main file or opening the screen.
    foundation::Recorder::shared().clear();
    confirm(*screen, "Overwrite");
    // One write for the whole merge: readers of the file never meet a state in which just one of
    // the two lists is merged.
    EXPECT_EQ(stack.writesOf(FilterRuleStore::mainFilePath), 1u);
    // The two kinds of notification are recorded apart, so both have to be checked for silence.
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
    // Not even an identical file may be written; comparing the content alone would miss such a
    // write.
    EXPECT_EQ(stack.writesOf(FilterRuleStore::mainFilePath), 0u);
    EXPECT_EQ(stack.alert(), nullptr);
    // Cancel closes just the alert. The import screen stays, so the user can choose again.
    EXPECT_EQ(stack.top(), screen);
}

// Imported documents that collect many copies of one application's rules. Each copy has
// items of its own, so Append adds exactly what the copies hold: k one-item rules of one
// application are selected k times and give k * k items, never a list appended to itself.
struct ManyCopiesCase {
    // Owned text, because the names are put together at run time, such as "3RulesOfOneNewApp".
    std::string name;
    Dictionary main;
    Dictionary imported;
    // The items the first rule of "Enabled" ends with, where the case names them.
    std::optional<std::size_t> firstRuleItems;
};

std::ostream& operator<<(std::ostream& out, const ManyCopiesCase& merge) {
    return out << merge.name;
}

// The numbered keywords keep the rules distinguishable: a count of 3 with prefix "k" gives k0, k1
// and k2, so a lost, repeated or misplaced item shows in the summary.
Array oneItemRules(const std::string& identifier, int count, const std::string& prefix) {
    Array rules;
    for (int index = 0; index < count; ++index)
        rules.append(rule(identifier, {prefix + std::to_string(index)}));
    return rules;
}

// With k = 2 the rules hold k0 and k1, and the app is selected twice, so k0, k1, k0, k1 are
// collected. The first becomes the new rule and the other three add one item each: 4 items, which
// is 2 * 2.
ManyCopiesCase kRulesOfOneApp(int k) {
    return {std::to_string(k) + "RulesOfOneNewApp", lists({}), lists(oneItemRules("com.a", k, "k")),
            static_cast<std::size_t>(k * k)};
}

std::vector<ManyCopiesCase> manyCopiesCases() {
    std::vector<ManyCopiesCase> cases;
    // The largest case ends with 16 * 16 = 256 items. Small and large counts together tell square
    // growth from doubling.
    for (int k = 1; k <= 16; ++k)
        cases.push_back(kRulesOfOneApp(k));
    // One rule in each list selects the app twice, and each selection collects both rules, hence 2
    // * 2 = 4 items.
    cases.push_back({"OneRuleInEachImportedList", lists({}),
                     lists({rule("com.a", {"on"})}, {rule("com.a", {"off"})}), 4});
    // Here rules exist already, com.a in both main lists, and the imported rules repeat within a
    // list and across the two. Two of them are even equal in content, so a merge that dropped
    // equal rules would differ from the reference.
    cases.push_back({"DuplicatesAcrossListsIntoExistingRules",
                     lists({rule("com.a", {"mine"}), rule("com.b", {"b0"})}, {rule("com.a", {"mine-off"})}),
                     lists({rule("com.a", {"x"}), rule("com.b", {"y"}), rule("com.a", {"x"})},
                           {rule("com.a", {"z"}), rule("com.b", {"y"})}),
                     std::nullopt});
    return cases;
}

// "identifier:keyword,keyword" of each rule of a list as plistlib read it.
std::vector<std::string> summaryOfJson(const nlohmann::json& list) {
    std::vector<std::string> rules;
    for (const nlohmann::json& each : list) {
        // value() throws on a JSON entry that is not an object, so this summary suits lists made
        // of dictionaries only, as the cases above are.
        std::string text = each.value("sectionID", "?") + ":";
        // The colon at the end tells that no keyword has been added yet: "com.a:" takes k0 without
        // a comma, and "com.a:k0" takes k1 with one. This relies on keywords that do not end in a
        // colon themselves.
        for (const nlohmann::json& item : each.value("items", nlohmann::json::array()))
            text += (text.back() == ':' ? "" : ",") + item.value("keyword", "?");
        rules.push_back(text);
    }
    return rules;
}

class ManyCopies : public ImportScreens, public testing::WithParamInterface<ManyCopiesCase> {
protected:
    // A skip in SetUp also keeps the test body from running, so a machine without Python reports
    // these cases as skipped and not as failed.
    void SetUp() override {
        if (!testsupport::plistlibAvailable())
            GTEST_SKIP() << "python3 with plistlib is not installed";
    }
};

TEST_P(ManyCopies, AppendGivesWhatTheLiteralMergeWithOwnCopiesGives) {
    const ManyCopiesCase& merge = GetParam();
    writeMain(merge.main);
    // The reference merges in place, so it works on a deep copy and the case keeps its own main
    // dictionary.
    Dictionary expected = merge.main.deepCopy();
    // The selection is the one the screen starts with, in which an app appears once for each of
    // its rules. The last argument asks for Append.
    ReferenceMerge::merge(expected, merge.imported, ImportMerge::sectionIDs(merge.imported), true);

    auto screen = openAnswered(merge.imported);
    confirm(*screen, "Append");
    ASSERT_NE(stack.alert(), nullptr);
    EXPECT_EQ(stack.alert()->message(), "Import successful!");

    std::optional<nlohmann::json> file =
        testsupport::readWithPlistlib(stack.device().hostPath(FilterRuleStore::mainFilePath));
    // Fatal, because the optional is dereferenced in the lines that follow.
    ASSERT_TRUE(file) << "plistlib cannot read the main file";
    // Two readers meet here: plistlib's view of the written file and the reference's dictionary in
    // memory. They are compared through summaries of the same form.
    EXPECT_EQ(summaryOfJson((*file)["Enabled"]), summary(expected.array("Enabled")));
    EXPECT_EQ(summaryOfJson((*file)["Disabled"]), summary(expected.array("Disabled")));
    if (merge.firstRuleItems) {
        EXPECT_EQ((*file)["Enabled"][0]["items"].size(), *merge.firstRuleItems);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ManyCopies, testing::ValuesIn(manyCopiesCases()),
                         [](const testing::TestParamInfo<ManyCopiesCase>& info) { return info.param.name; });

// Random documents, odd values included, merged by the product and by the literal walk.
class RandomDocuments {
public:
    // A fixed seed gives the same documents on each run with one standard library, so a failing
    // seed can be run again.
    explicit RandomDocuments(unsigned seed) : random_(seed) {}

    Dictionary mainFile() {
        Dictionary document{{"General", 1}};
        for (const char* key : {"Enabled", "Disabled"}) {
            // One time in 8 the value is no list. Otherwise the key is left out one time in 8,
            // which is 7 in 64 overall, and 49 in 64 get a list.
            if (chance(8))
                document.set(key, "not a list");
            else if (!chance(8))
                document.set(key, rules());
        }
        return document;
    }
    Dictionary imported() {
        Dictionary document{{"Enabled", rules()}, {"Disabled", rules()}};
        // Only "Disabled" can have a wrong type here, so "Enabled" always offers a list to import
        // from.
        if (chance(10))
            document.set("Disabled", 7);
        return document;
    }
    // Draws 0 to 6 applications with repeats allowed, so the selection can be empty, name one app
    // several times or name one without an imported rule.
    std::vector<std::string> selection() {
        std::vector<std::string> chosen;
        for (int count = below(7); count > 0; --count)
            chosen.push_back(application());
        return chosen;
    }

private:
    // The result lies from 0 to bound - 1, and the bound must be at least 1 for the distribution
    // to have a valid range.
    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }
    bool chance(int oneIn) { return below(oneIn) == 0; }
    // All four are equally likely and serve rules and selections alike. Even com.missing can have
    // rules; an app is missing only when no rule happened to draw it.
    std::string application() {
        static const char* applications[] = {"com.a", "com.b", "com.c", "com.missing"};
        return applications[below(4)];
    }
    // The count is drawn once, when the loop starts, and gives 0 to 4 entries.
    Array rules() {
        Array list;
        for (int count = below(5); count > 0; --count)
            list.append(oneRule());
        return list;
    }
    // Now and then yields an entry that is no dictionary, or one whose identifier is a number,
    // since a merge has to pass over both without losing its place in the list.
    foundation::Value oneRule() {
        if (chance(12))
            return "stray";
        if (chance(12))
            return Dictionary{{"sectionID", 7}, {"items", Array()}};
        Dictionary made{{"sectionID", application()}, {"mode", chance(2) ? "blacklist" : "whitelist"}};
        // Of six equal chances, one leaves "items" out, one gives it a wrong type and four give a
        // list of 0 to 3 items.
        switch (below(6)) {
        case 0:
            break;
        case 1:
            made.set("items", "not a list");
            break;
        default: {
            Array items;
            for (int count = below(4); count > 0; --count)
                items.append(Dictionary{{"keyword", "k" + std::to_string(++keywords_)}});
            made.set("items", items);
        }
        }
        return made;
    }

    // One stream of numbers feeds every document, so the order of the calls is part of what a seed
    // means: asking for the selection first would change both dictionaries.
    std::mt19937 random_;
    // Never reset between the main and the imported document, so no two items share a keyword and
    // each item in a merged list can be traced to its source.
    int keywords_ = 0;
};

// Changes every condition item of the merged lists, as the rule editor would; an item still
// shared with a tree merged from would change that tree too.
void editEveryItem(const Dictionary& merged) {
    for (const char* key : {"Enabled", "Disabled"}) {
        for (const foundation::Value& rule : merged.array(key).value_or(Array())) {
            // Stray entries and rules without a proper item list have nothing to edit and are
            // passed over.
            std::optional<Array> items =
                rule.isDictionary() ? rule.asDictionary()->array("items") : std::nullopt;
            for (const foundation::Value& item : items.value_or(Array())) {
                if (std::optional<Dictionary> condition = item.asDictionary())
                    condition->set("keyword", "edited");
            }
        }
    }
}

// Merges random documents both ways, from and into the trees as given or, when shared, from
// and into copies of frozen trees as a file read shares them, against the literal walks. The
// trees merged from and copied stay as they were, even once the merged items are edited.
void expectMergesAsTheLiteralWalks(unsigned seeds, bool shared) {
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        RandomDocuments random(seed);
        Dictionary main = random.mainFile();
        Dictionary imported = random.imported();
        std::vector<std::string> selection = random.selection();
        // A deep copy shares nothing with the imported tree, so it can witness a change made
        // through a shared item.
        Dictionary importedBefore = imported.deepCopy();
        Dictionary sharedMain = shared ? main.frozenCopy() : main;
        Dictionary sharedImported = shared ? imported.frozenCopy() : imported;
        // Both types run on the same sources, so a change leaking from the first merge would also
        // disturb the second.
        for (bool append : {false, true}) {
            // Our merge starts from a copy of the possibly frozen tree, the reference from a copy
            // of the plain one. Sharing is thus the only difference between the two starting
            // points.
            Dictionary ours = sharedMain.deepCopy();
            Dictionary reference = main.deepCopy();
            // The rules are collected from the imported tree first and merged afterwards, so this
            // covers both steps without a screen or a file.
            ImportMerge::merge(ours, ImportMerge::collectRules(sharedImported, selection),
                               append ? ImportMerge::Type::Append : ImportMerge::Type::Overwrite);
            ReferenceMerge::merge(reference, imported, selection, append);
            // The first difference ends the run. The message gives the seed and the merge type
            // needed to repeat it, and summaries of "Enabled" from both results.
            ASSERT_EQ(ours, reference) << "seed " << seed << (append ? ", Append" : ", Overwrite") << ": "
                                       << testing::PrintToString(summary(ours.array("Enabled"))) << " / "
                                       << testing::PrintToString(summary(reference.array("Enabled")));
            // Edited only after the comparison, which would otherwise fail on the new keywords.
            // The edits show up in the source trees below if the merge handed out their items
            // instead of copies.
            editEveryItem(ours);
        }
        ASSERT_EQ(imported, importedBefore) << "seed " << seed << ": the imported dictionary changed";
        ASSERT_EQ(sharedMain, main) << "seed " << seed << ": the shared main tree changed";
        ASSERT_EQ(sharedImported, imported) << "seed " << seed << ": the shared imported tree changed";
    }
}

TEST(ImportMergeIndex, GivesWhatTheLiteralWalksGiveOnRandomDocuments) {
    // Seeds 1 to 2000 with two merge types each make 4000 comparisons.
    expectMergesAsTheLiteralWalks(2000, false);
}

// A file read shares one frozen tree among its readers: merging from and into copies of
// it gives what merging own trees gives, and the shared tree stays as it was.
TEST(ImportMergeIndex, MergesSharedTreesAsOwnOnes) {
    // The seeds are the first 500 of the run above, so the documents are the same and a failure
    // here alone points to the sharing.
    expectMergesAsTheLiteralWalks(500, true);
}

} // namespace
