// The rule store on its own: what a load guarantees, what a save keeps, adding an
// application, the rule lookup and the reminder flag.

#include "prefs/filter/FilterRuleStore.h"

#include "tests/prefs/TestDevice.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using foundation::Array;
using foundation::Dictionary;
using prefs::testsupport::TestDevice;

// Exercises loading, saving, adding, rule lookup and the reminder flag directly on the test
// device's preference files, without any screen. Tests put contents in place, call the store and
// compare the result with the file, using raw bytes where the contents are no property list.
// Loading returns a document that the caller changes and hands back to save, while adding an
// application does the whole round in one call. Several checks compare object identity, because
// rules and item lists are edited through shared handles.
class FilterRuleStoreTest : public testing::Test {
protected:
    void writeMain(const Dictionary& contents) {
        ASSERT_TRUE(foundation::PropertyListFile::write(FilterRuleStore::mainFilePath, contents).ok());
    }
    // Reads the file without going through the store's load, which would fill in missing lists and
    // hide that the file lacks them.
    Dictionary mainFile() const {
        return foundation::PropertyListFile::read(FilterRuleStore::mainFilePath).dictionary;
    }
    // Gives the contents unparsed, so damaged files can be compared too. A file that cannot be
    // opened yields an empty string.
    std::string bytesOf(std::string_view devicePath) const {
        std::ifstream in(device.hostPath(devicePath), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    TestDevice device;
};

TEST_F(FilterRuleStoreTest, LoadSuppliesMissingOrWrongTypedListsAndKeepsEveryOtherKey) {
    struct Case {
        const char* name;
        Dictionary stored;
        Dictionary loaded;
    };
    const Array kept{Dictionary{{"sectionID", "com.example.mail"}}};
    const std::vector<Case> cases{
        {"no file", {}, {{"Enabled", Array()}, {"Disabled", Array()}}},
        {"general settings only",
         {{"enable", true}, {"style", 2}},
         {{"enable", true}, {"style", 2}, {"Enabled", Array()}, {"Disabled", Array()}}},
        {"lists of the wrong type",
         {{"Enabled", "not a list"}, {"Disabled", Dictionary{{"a", 1}}}, {"other", 1.5}},
         {{"Enabled", Array()}, {"Disabled", Array()}, {"other", 1.5}}},
        {"one list present", {{"Disabled", kept}}, {{"Enabled", Array()}, {"Disabled", kept}}},
    };
    for (const Case& test : cases) {
        // Clears the previous case's file. An empty "stored" dictionary means that no file exists
        // at all, which is why nothing is written for it below.
        std::filesystem::remove(device.hostPath(FilterRuleStore::mainFilePath));
        if (!test.stored.empty())
            writeMain(test.stored);
        EXPECT_EQ(FilterRuleStore::load(), test.loaded) << test.name;
    }
}

TEST_F(FilterRuleStoreTest, LoadingWritesNothingAndASaveKeepsUnreadableBytesBeside) {
    const auto host = device.hostPath(FilterRuleStore::mainFilePath);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load reads it.
    std::ofstream(host) << "not a property list";
    Dictionary document = FilterRuleStore::load();
    EXPECT_EQ(bytesOf(FilterRuleStore::mainFilePath), "not a property list");

    // The document came from bytes that could not be parsed, so writing it would lose them. The
    // save has to set them aside under the added suffix.
    FilterRuleStore::save(document);
    EXPECT_EQ(mainFile(), (Dictionary{{"Enabled", Array()}, {"Disabled", Array()}}));
    EXPECT_EQ(bytesOf(std::string(FilterRuleStore::mainFilePath) + ".unreadable"), "not a property list");
}

TEST_F(FilterRuleStoreTest, ANewRuleHasExactlyTheFiveKeysAndGoesAtTheEndOfEnabled) {
    writeMain({{"Enabled", Array{Dictionary{{"sectionID", "com.example.a"}}}}, {"enable", true}});
    FilterRuleStore::addApplication("com.example.b");
    // Compares the whole file, so an extra or missing key in the new rule fails the test.
    // "Disabled" was not in the file before; it appears because adding starts from a loaded
    // document, which has both lists.
    EXPECT_EQ(mainFile(), (Dictionary{{"Enabled", Array{Dictionary{{"sectionID", "com.example.a"}},
                                                        Dictionary{{"sectionID", "com.example.b"},
                                                                   {"mode", "blacklist"},
                                                                   {"condition", "or"},
                                                                   {"action", "saveVelmoApp"},
                                                                   {"items", Array()}}}},
                                      {"Disabled", Array()},
                                      {"enable", true}}));
}

TEST_F(FilterRuleStoreTest, AddingLooksOnlyIntoEnabled) {
    const Dictionary enabledRule{{"sectionID", "com.example.a"}, {"mode", "whitelist"}};
    writeMain({{"Enabled", Array{"stray", enabledRule}},
               {"Disabled", Array{Dictionary{{"sectionID", "com.example.b"}}}}});
    const Dictionary before = FilterRuleStore::load();

    // Cleared after the setup, whose own write would otherwise be counted against the call below.
    foundation::Recorder::shared().clear();
    FilterRuleStore::addApplication("com.example.a");
    EXPECT_EQ(mainFile(), before);
    EXPECT_TRUE(foundation::Recorder::shared().eventsOfKind(foundation::Recorder::kindFileWritten).empty())
        << "a save that would change nothing leaves the file alone";

    // The identifier already has a disabled rule, yet it gets a new enabled one at index 2, behind
    // "stray" and the first rule. An application can therefore stand in both lists.
    FilterRuleStore::addApplication("com.example.b");
    Array enabled = *mainFile().array("Enabled");
    ASSERT_EQ(enabled.size(), 3u);
    EXPECT_EQ(enabled[2], FilterRuleStore::newRule("com.example.b"));
}

TEST_F(FilterRuleStoreTest, LookupTakesTheFirstMatchOfEnabledBeforeDisabled) {
    const Dictionary inEnabled{{"sectionID", "com.example.a"}, {"mode", "whitelist"}};
    const Dictionary inDisabled{{"sectionID", "com.example.a"}, {"mode", "blacklist"}};
    const Dictionary onlyDisabled{{"sectionID", "com.example.b"}};
    // The number and the rule with a numeric identifier come before the real match, so the lookup
    // has to step over them instead of stopping.
    const Dictionary document{{"Enabled", Array{42, Dictionary{{"sectionID", 7}}, inEnabled}},
                              {"Disabled", Array{inDisabled, onlyDisabled}}};

    std::optional<Dictionary> found = FilterRuleStore::findRule(document, "com.example.a");
    ASSERT_TRUE(found);
    // The result must be the document's own rule and not an equal copy, otherwise changes made
    // through it would not reach the document.
    EXPECT_TRUE(found->isSameObject(inEnabled));
    EXPECT_TRUE(FilterRuleStore::findRule(document, "com.example.b")->isSameObject(onlyDisabled));
    EXPECT_FALSE(FilterRuleStore::findRule(document, "COM.EXAMPLE.A"));
    // No identifier matches no rule, not even the one whose "sectionID" is a number and so has no
    // text identifier either.
    EXPECT_FALSE(FilterRuleStore::findRule(document, std::nullopt));
    EXPECT_FALSE(FilterRuleStore::findRule({{"Enabled", "text"}}, "com.example.a"));
}

TEST_F(FilterRuleStoreTest, ItemsOfTheWrongTypeCountAsAbsentAndAreReplacedOnlyWhenAnItemIsAdded) {
    Dictionary rule{{"sectionID", "com.example.a"}, {"items", "text"}};
    EXPECT_FALSE(FilterRuleStore::items(rule));
    // Puts an empty list into the rule in place of the text and returns a handle to that same
    // list, so the append below changes the rule without setting the key again.
    Array items = FilterRuleStore::ensureItems(rule);
    items.append(FilterRuleStore::newConditionItem());
    EXPECT_EQ(rule.array("items"),
              (Array{Dictionary{{"type", "message"}, {"method", "contains"}, {"keyword", ""}}}));
    // A second call must hand back the existing list; a fresh one would drop the item just added.
    EXPECT_TRUE(FilterRuleStore::ensureItems(rule).isSameObject(items));
}

TEST_F(FilterRuleStoreTest, TheReminderFlagIsWantedUntilDeclinedAndKeepsTheBaseFilesOtherKeys) {
    EXPECT_FALSE(FilterRuleStore::reminderDeclined());
    // An unreadable base file counts as not declined, so damage brings the reminder back instead
    // of silencing it.
    std::ofstream(device.hostPath(FilterRuleStore::baseFilePath)) << "garbage";
    EXPECT_FALSE(FilterRuleStore::reminderDeclined());
    ASSERT_TRUE(foundation::PropertyListFile::write(FilterRuleStore::baseFilePath, {{"other", "kept"}}).ok());
    EXPECT_FALSE(FilterRuleStore::reminderDeclined());

    // Declining adds its flag to what the file already holds, so "other" has to survive.
    FilterRuleStore::declineReminder();
    EXPECT_TRUE(FilterRuleStore::reminderDeclined());
    EXPECT_EQ(foundation::PropertyListFile::read(FilterRuleStore::baseFilePath).dictionary,
              (Dictionary{{"other", "kept"}, {"NotificationAlert", true}}));
}

} // namespace
