// Every store of the bundle sees, at its next read, a change that another writer made to
// its file behind its back, in each way a writer can make one; and the documents that the
// screens change are their own, as before reads shared one parse.

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListFile.h"
#include "platform/foundation/UserDefaults.h"
#include "prefs/dnd/KeywordFile.h"
#include "prefs/filter/FilterRuleStore.h"
#include "prefs/framework/PreferenceDomain.h"
#include "prefs/replace/ReplacementFile.h"
#include "tests/prefs/TestDevice.h"
#include "tests/support/FileChanges.h"

#include <functional>
#include <gtest/gtest.h>

using foundation::Array;
using foundation::Dictionary;
using foundation::Value;

namespace {

// A store, the file it reads, a file's contents around one value, and what the store
// sees of that value. The two values a test uses give files of the same length.
struct Store {
    const char* what;
    const char* devicePath;
    // Builds the whole document for a value, so that one loop can write files of quite different
    // shapes.
    std::function<Dictionary(const std::string& value)> contents;
    // Asks the store itself on each call, and gives the value back as the text that was passed to
    // contents.
    std::function<std::string()> seen;
};

std::string sectionIDOfFirstRule(const Dictionary& document) {
    std::optional<Array> rules = document.array("Enabled");
    // A missing or empty list gives no rule and so the empty text, which fails the comparison in
    // the test instead of indexing into nothing.
    std::optional<Dictionary> rule = rules && !rules->empty() ? (*rules)[0].asDictionary() : std::nullopt;
    return rule ? rule->string("sectionID").value_or("") : "";
}

Dictionary withRule(const std::string& sectionID) {
    return {{"Enabled", Array{Dictionary{{"sectionID", sectionID}}}}, {"Disabled", Array{}}};
}

// Both a missing value and one that is not a string become the empty text, which matches neither
// "aaaa" nor "bbbb".
std::string textOf(const std::optional<Value>& value) {
    return value && value->asString() ? *value->asString() : "";
}

const std::vector<Store>& stores() {
    static const std::vector<Store> all{
        {"filter rule store", FilterRuleStore::mainFilePath, &withRule,
         [] { return sectionIDOfFirstRule(FilterRuleStore::load()); }},
        {"replacement file", replacementfile::path, &withRule,
         [] { return sectionIDOfFirstRule(replacementfile::load()); }},
        {"keyword file", keywordfile::path,
         [](const std::string& value) {
             return Dictionary{{keywordfile::keywordsKey, Array{value}}};
         },
         [] {
             // The keyword is the array's first and only element, as the contents above wrote it.
             Array keywords = keywordfile::load();
             return keywords.empty() ? "" : textOf(keywords[0]);
         }},
        {"preference domain", FilterRuleStore::mainFilePath,
         [](const std::string& value) {
             return Dictionary{{"bannerStyle", value}};
         },
         [] { return textOf(PreferenceDomain::named("lan.kavor.velmo.prefs")->value("bannerStyle")); }},
        {"user defaults", FilterRuleStore::mainFilePath,
         [](const std::string& value) {
             return Dictionary{{"bannerStyle", value}};
         },
         [] {
             return textOf(foundation::UserDefaults("lan.kavor.velmo.prefs").objectForKey("bannerStyle"));
         }},
        {"reminder flag", FilterRuleStore::baseFilePath,
         [](const std::string& value) {
             // A flag has just two states, so "bbbb" stands for 1 and "aaaa" for 0; one digit each
             // keeps the two files equally long.
             return Dictionary{{"NotificationAlert", value == "bbbb" ? 1 : 0}};
         },
         [] { return std::string(FilterRuleStore::reminderDeclined() ? "bbbb" : "aaaa"); }},
    };
    return all;
}

// The result is dereferenced unchecked, so the contents must be something XML can carry, as the
// plain words and digits here are.
std::string xmlOf(const Dictionary& contents) {
    return *foundation::PropertyList::serializeXML(contents);
}

// Runs each store against each kind of change: write, read, change behind the store's back, read,
// change back, read.
TEST(OtherWriters, EveryStoreSeesEveryChangeAtItsNextRead) {
    for (const Store& store : stores()) {
        for (const testsupport::FileChange& change : testsupport::fileChanges()) {
            SCOPED_TRACE(std::string(store.what) + ", " + change.what);
            // Declared inside the inner loop, so each pair of store and change gets a device of
            // its own.
            prefs::testsupport::TestDevice device;
            // With equal lengths the file size gives no hint of the change, so a store that
            // compared sizes alone would be caught.
            ASSERT_EQ(xmlOf(store.contents("aaaa")).size(), xmlOf(store.contents("bbbb")).size());
            ASSERT_TRUE(foundation::PropertyListFile::write(store.devicePath, store.contents("aaaa")).ok());
            // This read must come before the change: whatever a store might keep from a read is
            // then the old value, and the next read has to get past it.
            ASSERT_EQ(store.seen(), "aaaa");

            // Writes to the host path directly, so the store's own writing code takes no part and
            // cannot pass on word of the change.
            change.apply(device.hostPath(store.devicePath), xmlOf(store.contents("bbbb")));
            EXPECT_EQ(store.seen(), "bbbb");
            // The way back restores the first contents, so a store that noticed just one change,
            // or went by the first document's length, fails here.
            change.apply(device.hostPath(store.devicePath), xmlOf(store.contents("aaaa")));
            EXPECT_EQ(store.seen(), "aaaa");
        }
    }
}

// Two loads of one unchanged file must be separate documents, and a change to one must stay out of
// the other and out of the file until it is saved.
TEST(OtherWriters, EachLoadOfTheFilterRulesIsTheScreensOwnDocument) {
    prefs::testsupport::TestDevice device;
    ASSERT_TRUE(
        foundation::PropertyListFile::write(FilterRuleStore::mainFilePath, withRule("com.example.one")).ok());
    Dictionary shown = FilterRuleStore::load();
    Dictionary other = FilterRuleStore::load();
    Array rules = FilterRuleStore::list(shown, FilterRuleStore::enabledKey);
    // Compares identity, not contents: the two lists are equal at this point but must not be the
    // same object.
    EXPECT_FALSE(rules.isSameObject(FilterRuleStore::list(other, FilterRuleStore::enabledKey)));

    // An editor's change reaches the screen's document at once, and nobody else's.
    Dictionary rule = *FilterRuleStore::findRule(shown, "com.example.one");
    // The rule is a local variable, yet it shares its storage with the document it was found in,
    // so setting a key here changes shown as well.
    rule.set("mode", "whitelist");
    FilterRuleStore::ensureItems(rule).append(FilterRuleStore::newConditionItem());
    EXPECT_EQ(FilterRuleStore::findRule(shown, "com.example.one")->string("mode"), "whitelist");
    // Nothing has been saved yet, so a fresh load still gives the rule without "mode" and without
    // the new condition.
    EXPECT_EQ(FilterRuleStore::load(), withRule("com.example.one"));
    EXPECT_EQ(other, withRule("com.example.one"));

    FilterRuleStore::save(shown);
    // The comparison takes in the appended condition too, which shows that it had reached shown
    // through the rule.
    EXPECT_EQ(FilterRuleStore::load(), shown);
    // Works on the file by itself: the file now lists two rules, while shown still holds one and
    // is out of date from here on.
    FilterRuleStore::addApplication("com.example.two");
    EXPECT_EQ(FilterRuleStore::list(FilterRuleStore::load(), FilterRuleStore::enabledKey).size(), 2u);
    EXPECT_EQ(FilterRuleStore::list(shown, FilterRuleStore::enabledKey).size(), 1u)
        << "a pick works on the file, not on the screen's document";
}

} // namespace
