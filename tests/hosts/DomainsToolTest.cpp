// The page's domains viewer: a change reaches the value its path names, however deep, in
// dictionaries and arrays alike, and a path that names nothing changes nothing.

#include "hosts/settings/DomainsTool.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/PropertyListFile.h"
#include "tests/support/TemporaryFolder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using foundation::Array;
using foundation::Dictionary;
using foundation::PropertyListFile;
using foundation::Value;
using nlohmann::json;

namespace {

// The two names must stay in step: requests go by the domain, while the fixture writes and reads
// the file directly.
constexpr const char* domain = "com.example.nested";
constexpr const char* file = "/var/mobile/Library/Preferences/com.example.nested.plist";

// { "a.b/c" = { list = (1, { deep = x; }); }; top = 1; } with the given parts in its place;
// keys with dots and slashes, as a path is a list of steps, never a string to split.
Dictionary document(Value first = 1, Value deep = "x", std::optional<Value> added = std::nullopt,
                    std::optional<Value> appended = std::nullopt, Value top = 1) {
    // Built from the inside out, so each container is complete before its parent takes it in.
    Dictionary inner{{"deep", deep}};
    Array list{first, inner};
    // Lands at index 2, behind the two items that are always there.
    if (appended)
        list.append(*appended);
    Dictionary middle{{"list", list}};
    if (added)
        middle.set("added", *added);
    return Dictionary{{"a.b/c", middle}, {"top", top}};
}

// Tests put a document on disk, send a request, and compare the file with the document they
// expect. The verdict therefore rests on what was saved and not only on the tool's answer.
class DomainsToolTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(foundation::DeviceRoot::createLayout(folder_.path()));
        foundation::DeviceRoot::setCurrent(folder_.path());
    }

    static void store(const Dictionary& contents) { ASSERT_TRUE(PropertyListFile::write(file, contents)); }
    static Dictionary stored() { return PropertyListFile::read(file).dictionary; }
    // Takes the request by value, so adding the domain leaves the test case's own copy as it was.
    static foundation::Result<json> handle(json request) {
        request["domain"] = domain;
        return domainstool::handle(request);
    }

private:
    testsupport::TemporaryFolder folder_;
};

// The value travels as text whatever its type, and the type says how to read it: integer with "5"
// is stored as the number 5. The path is a JSON array in which strings are dictionary keys and
// numbers are array indexes.
json set(json path, const char* type, const char* value) {
    return {{"action", "set"}, {"path", std::move(path)}, {"type", type}, {"value", value}};
}

json remove(json path) {
    return {{"action", "delete"}, {"path", std::move(path)}};
}

TEST_F(DomainsToolTest, AChangeReachesTheValueItsPathNames) {
    // The parameters of document() can replace or add parts but not take them away, so the results
    // of the two deletions are made by editing a fresh document.
    Dictionary withoutFirst = document();
    withoutFirst.dictionary("a.b/c")->array("list")->removeAt(0);
    Dictionary withoutDeep = document();
    withoutDeep.dictionary("a.b/c")->array("list")->at(1).asDictionary()->remove("deep");
    struct Case {
        const char* what;
        json request;
        Dictionary after;
    };
    // The list holds two items, so index 2 is its end, and setting there appends where index 0
    // replaces.
    const Case cases[] = {
        {"a key in a dictionary in an array", set({"a.b/c", "list", 1, "deep"}, "integer", "5"),
         document(1, std::int64_t{5})},
        {"a new key in a nested dictionary", set({"a.b/c", "added"}, "boolean", "true"),
         document(1, "x", Value(true))},
        {"an item replaced", set({"a.b/c", "list", 0}, "string", "one"), document("one")},
        {"an index at the end appends", set({"a.b/c", "list", 2}, "dictionary", ""),
         document(1, "x", std::nullopt, Value(Dictionary()))},
        {"a top-level key", set({"top"}, "real", "1.5"), document(1, "x", std::nullopt, std::nullopt, 1.5)},
        {"an item deleted", remove({"a.b/c", "list", 0}), withoutFirst},
        {"a nested key deleted", remove({"a.b/c", "list", 1, "deep"}), withoutDeep},
    };
    for (const Case& test : cases) {
        // Every case starts from the same document, so no change carries over into the next.
        store(document());
        auto answer = handle(test.request);
        ASSERT_TRUE(answer) << test.what << ": " << answer.error().message;
        EXPECT_EQ(stored(), test.after) << test.what;
    }
}

TEST_F(DomainsToolTest, APathThatNamesNothingChangesNothing) {
    // The limits differ by action: setting at index 2 would append, so it takes index 3 to be past
    // the end, while deleting at 2 already names nothing. Missing steps on the way are not
    // created. The text 12abc is refused as a whole, not read as 12.
    const std::pair<const char*, json> cases[] = {
        {"a step through a plain value", set({"top", "below"}, "string", "x")},
        {"a missing key on the way", set({"missing", "below"}, "string", "x")},
        {"an index past the end", set({"a.b/c", "list", 3}, "string", "x")},
        {"a key into an array", set({"a.b/c", "list", "deep"}, "string", "x")},
        {"an index into a dictionary", set({"a.b/c", 0}, "string", "x")},
        {"a negative index", set({"a.b/c", "list", -1}, "string", "x")},
        {"no path", set(json::array(), "string", "x")},
        {"the end of an array deleted", remove({"a.b/c", "list", 2})},
        {"a missing key deleted", remove({"a.b/c", "missing"})},
        {"a value of no type", set({"top"}, "colour", "red")},
        {"a value that is not its type", set({"a.b/c", "list", 0}, "integer", "12abc")},
    };
    for (const auto& [what, request] : cases) {
        store(document());
        EXPECT_FALSE(handle(request)) << what;
        // The file is compared even though the request failed, which would reveal an edit saved
        // before the refusal.
        EXPECT_EQ(stored(), document()) << what;
    }
}

TEST_F(DomainsToolTest, TheListNamesDomainsAndAReadShowsNestedValuesWithTheirTypes) {
    store(document());
    // Calls the tool directly, since the fixture's handle() would add a domain, and a list request
    // names none.
    auto answer = domainstool::handle({{"action", "list"}});
    ASSERT_TRUE(answer);
    const json& listed = (*answer)["domains"];
    // Searched for by name, so the test does not depend on the entry's position or on which other
    // domains are listed.
    auto found = std::find_if(listed.begin(), listed.end(),
                              [](const json& entry) { return entry["domain"] == domain; });
    ASSERT_NE(found, listed.end());
    EXPECT_EQ(*found, json({{"domain", domain}, {"status", "read"}}));

    auto read = domainstool::handle({{"action", "read"}, {"domain", domain}});
    ASSERT_TRUE(read);
    // Entries and items are arrays, with each dictionary entry carrying its key beside its type
    // and value. Entry 0 here is a.b/c, ahead of top.
    const json& middle = (*read)["value"]["entries"][0];
    EXPECT_EQ(middle["key"], "a.b/c");
    const json& list = middle["entries"][0];
    EXPECT_EQ(list["type"], "array");
    EXPECT_EQ(list["items"][0], json({{"type", "integer"}, {"value", 1}}));
    EXPECT_EQ(list["items"][1]["entries"][0], json({{"key", "deep"}, {"type", "string"}, {"value", "x"}}));

    // A domain name that would climb out of the preferences folder is refused.
    EXPECT_FALSE(domainstool::handle({{"action", "read"}, {"domain", "../escape"}}));
}

} // namespace
