#include "platform/foundation/Value.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace foundation;

TEST(Value, CopiesShareContainersAndDeepCopiesDoNot) {
    Array items{Value("first")};
    Dictionary rule{{"items", items}};
    Dictionary document{{"Enabled", Array{rule}}};

    Value shared = document;
    shared.asDictionary()->array("Enabled")->at(0).asDictionary()->array("items")->append("second");
    EXPECT_EQ(items.size(), 2u);

    Dictionary top = document.topLevelCopy();
    top.set("Disabled", Array{});
    EXPECT_FALSE(document.contains("Disabled"));
    EXPECT_TRUE(top.array("Enabled")->isSameObject(*document.array("Enabled")));

    Dictionary deep = document.deepCopy();
    EXPECT_EQ(deep, document);
    EXPECT_FALSE(deep.array("Enabled")->isSameObject(*document.array("Enabled")));
    deep.array("Enabled")->clear();
    EXPECT_EQ(document.array("Enabled")->size(), 1u);
}

// A file's parsed tree is frozen and shared by every reader; each caller's deep copy of it
// must behave as a tree of its own, however little of it the caller has touched so far.
TEST(Value, ADeepCopyOfAFrozenTreeIsItsOwnerAlone) {
    Dictionary frozen{{"Enabled", Array{Dictionary{{"sectionID", "a.b"}, {"items", Array{"one"}}},
                                        Dictionary{{"sectionID", "c.d"}, {"items", Array{"two"}}}}},
                      {"enabled", true}};
    frozen.freeze();
    const Dictionary original = frozen.deepCopy();

    Dictionary mine = frozen.deepCopy();
    Dictionary untouched = mine.deepCopy();
    EXPECT_EQ(mine, frozen);
    EXPECT_EQ(mine.array("Enabled")->size(), 2u);

    // Handles into the copy share its containers, as with any tree.
    Array enabled = *mine.array("Enabled");
    Value second = enabled.at(1);
    second.asDictionary()->array("items")->append("three");
    enabled.at(0).asDictionary()->set("sectionID", "e.f");
    mine.set("enabled", false);
    EXPECT_EQ(mine.array("Enabled")->at(1).asDictionary()->array("items")->size(), 2u);
    EXPECT_EQ(mine.array("Enabled")->at(0).asDictionary()->string("sectionID"), "e.f");

    // Neither the frozen tree nor a copy made before the change sees it.
    EXPECT_EQ(frozen, original);
    EXPECT_EQ(untouched, original);
    EXPECT_FALSE(untouched.array("Enabled")->isSameObject(*frozen.array("Enabled")));

    // A frozen copy keeps what the copy holds now, shares what it left unchanged, and
    // keeps none of its later changes.
    Dictionary kept = mine.frozenCopy();
    EXPECT_EQ(kept, mine);
    enabled.removeAt(0);
    EXPECT_EQ(kept.array("Enabled")->size(), 2u);
    EXPECT_EQ(kept.array("Enabled")->at(0).asDictionary()->string("sectionID"), "e.f");
    Dictionary partly = frozen.deepCopy();
    partly.set("enabled", false);
    EXPECT_TRUE(partly.frozenCopy().array("Enabled")->isSameObject(*frozen.array("Enabled")));

    // A lookup for reading leaves a copy unmade; find() makes it.
    Dictionary read = frozen.deepCopy();
    EXPECT_EQ(read.findInContents("enabled")->asBoolean(), true);
    EXPECT_EQ(read.findInContents("absent"), nullptr);
    EXPECT_TRUE(read.frozenCopy().isSameObject(frozen));
    EXPECT_NE(read.find("enabled"), nullptr);
    EXPECT_FALSE(read.frozenCopy().isSameObject(frozen));
}

// Recorded user info keeps the bytes that were posted: copies share them, and a change
// to one copy is seen by no other.
TEST(Value, DataCopiesShareTheirBytesUntilOneIsChanged) {
    Data posted{std::vector<std::uint8_t>(600 * 1024, 0x5a)};
    Dictionary userInfo{{"payload", posted}};
    Dictionary recorded = userInfo.deepCopy();
    EXPECT_EQ(recorded.find("payload")->asData()->bytes.data(), posted.bytes.data());

    Data changed = posted;
    changed.bytes.push_back(1);
    EXPECT_EQ(changed.bytes.size(), posted.bytes.size() + 1);
    EXPECT_EQ(posted.bytes.size(), 600u * 1024);
    EXPECT_EQ(*recorded.find("payload")->asData(), posted);
    EXPECT_NE(changed, posted);

    Data grown;
    grown.bytes.push_back(7);
    grown.bytes.push_back(8);
    std::string text = "\x07\x08";
    for (const Data& same :
         {Data{{7, 8}}, Data{std::vector<std::uint8_t>{7, 8}}, Data{{text.begin(), text.end()}}})
        EXPECT_EQ(grown, same);
    EXPECT_EQ(Data{}, Data{std::vector<std::uint8_t>{}});
    EXPECT_TRUE(Data{}.bytes.empty());
}

TEST(Value, TypedLookupTreatsWrongTypesAsAbsent) {
    Dictionary document{{"Enabled", "not a list"}, {"Disabled", Array{}}, {"name", 3}};
    EXPECT_FALSE(document.array("Enabled"));
    EXPECT_TRUE(document.array("Disabled"));
    EXPECT_FALSE(document.string("name"));
    EXPECT_FALSE(document.dictionary("missing"));
}

TEST(Value, BoolValueFollowsTheSystemRule) {
    struct Case {
        Value value;
        bool expected;
    };
    const Case cases[] = {
        {true, true},     {false, false},        {0, false},         {7, true},        {-1, true},
        {0.0, false},     {0.5, true},           {"YES", true},      {"yes", true},    {"  true", true},
        {"T", true},      {"\t\n9", true},       {"1", true},        {"0", false},     {"01", false},
        {"no", false},    {"", false},           {"   ", false},     {"false", false}, {"-1", false},
        {Array{}, false}, {Dictionary{}, false}, {Data{{1}}, false}, {Date{5}, false},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.value.boolValue(), test.expected) << static_cast<int>(test.value.type());
}

TEST(Value, NumbersFromText) {
    EXPECT_EQ(Value(" 1520abc").integerValue(), 1520);
    EXPECT_EQ(Value("-3").integerValue(), -3);
    EXPECT_EQ(Value("x").integerValue(), 0);
    EXPECT_EQ(Value(2.9).integerValue(), 2);
    EXPECT_DOUBLE_EQ(Value("2.5").doubleValue(), 2.5);
    EXPECT_EQ(Value(true).integerValue(), 1);
}

TEST(Value, EqualityIsDeepAndNumeric) {
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_NE(Value(1), Value(true));
    EXPECT_NE(Value("1"), Value(1));
    EXPECT_EQ(Value(Dictionary{{"a", Array{1, "b"}}}), Value(Dictionary{{"a", Array{1, "b"}}}));
    EXPECT_NE(Value(Dictionary{{"a", Array{1}}}), Value(Dictionary{{"a", Array{2}}}));
}

// Whatever order the keys come in, a dictionary walks them in key order and finds each;
// of equal keys a set or a parsed entry keeps the last, a list of entries the first.
TEST(Value, DictionaryKeepsItsKeysInOrderWhateverOrderTheyCameIn) {
    const std::vector<std::string> orders[] = {{"a", "b", "c", "d", "e"},
                                               {"e", "d", "c", "b", "a"},
                                               {"c", "a", "e", "b", "d"},
                                               {"b", "b", "a", "b"}};
    for (const std::vector<std::string>& keys : orders) {
        Dictionary set;
        Dictionary::Storage entries;
        for (std::size_t index = 0; index < keys.size(); ++index) {
            set.set(keys[index], static_cast<int>(index));
            entries.emplace_back(keys[index], static_cast<int>(index));
        }
        Dictionary built = Dictionary::fromEntries(entries);
        EXPECT_EQ(set, built);
        std::vector<std::string> walked;
        for (const auto& [key, value] : built) {
            walked.push_back(key);
            // The last of equal keys: its index is the highest one that key has.
            auto last = static_cast<int>(keys.rend() - std::find(keys.rbegin(), keys.rend(), key) - 1);
            EXPECT_EQ(value, Value(last)) << key;
        }
        EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end()));
        EXPECT_EQ(std::adjacent_find(walked.begin(), walked.end()), walked.end()) << "no key twice";
        EXPECT_EQ(built.keys(), walked);
    }

    Dictionary listed{{"b", 1}, {"a", 2}, {"b", 3}};
    EXPECT_EQ(listed, (Dictionary{{"a", 2}, {"b", 1}}));
    EXPECT_TRUE(listed.remove("a"));
    EXPECT_FALSE(listed.remove("a"));
    EXPECT_FALSE(listed.contains("a"));
    listed.set("0", 0);
    EXPECT_EQ(listed.keys(), (std::vector<std::string>{"0", "b"}));
}
