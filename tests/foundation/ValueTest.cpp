#include "platform/foundation/Value.h"

#include <gtest/gtest.h>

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
