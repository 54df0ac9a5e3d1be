// Sorting application lists by name under the "zh_CN" collation and searching them by
// lower-cased name.

#include "prefs/applist/AppNameIndex.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using foundation::Dictionary;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The names are chosen so that their order differs from that of the identifiers: "com.example.ali"
// must come first although "com.alipay.iphoneclient" precedes it as text.
const Dictionary mixedScripts{
    {"com.tencent.xin", "微信"},          {"com.alipay.iphoneclient", "支付宝"},
    {"com.taobao.taobao4iphone", "淘宝"}, {"com.example.alipay", "Alipay"},
    {"com.apple.mobilemail", "Mail"},     {"tv.danmaku.bilianime", "bilibili"},
    {"com.example.zebra", "Zebra"},       {"com.example.ali", "阿里"},
};

TEST(AppNameIndexSorting, HanByPinyinComesBeforeLatinAndLatinIgnoresCase) {
    AppNameIndex index(mixedScripts);
    // NOTE: ICU's "zh_CN" collation puts Han script (by pinyin: a li, tao bao, wei xin,
    // zhi fu bao) before Latin letters; this pins that order.
    EXPECT_THAT(*index.sortedIdentifiers(mixedScripts),
                ElementsAre("com.example.ali", "com.taobao.taobao4iphone", "com.tencent.xin",
                            "com.alipay.iphoneclient", "com.example.alipay", "tv.danmaku.bilianime",
                            "com.apple.mobilemail", "com.example.zebra"));
}

// By identifier "a.zzz" would come first, but its name "Notes" puts it last. The two "Mail"
// entries tie, and "m.one" precedes "m.two" although the list names it second.
TEST(AppNameIndexSorting, NamesNotIdentifiersDecideAndEqualNamesFollowTheirIdentifiers) {
    Dictionary list{{"a.zzz", "Notes"}, {"z.aaa", "Calendar"}, {"m.two", "Mail"}, {"m.one", "Mail"}};
    EXPECT_THAT(*AppNameIndex(list).sortedIdentifiers(list), ElementsAre("z.aaa", "m.one", "m.two", "a.zzz"));
}

// "App 10" precedes "App 9" because "1" sorts before "9"; a numeric collation would turn them
// round. The name 7 is not a string, so it sorts as an empty name, ahead of both.
TEST(AppNameIndexSorting, DigitsCompareAsTextAndNonStringNamesCountAsEmpty) {
    Dictionary list{{"app.nine", "App 9"}, {"app.ten", "App 10"}, {"app.bad", foundation::Value(7)}};
    EXPECT_THAT(*AppNameIndex(list).sortedIdentifiers(list), ElementsAre("app.bad", "app.ten", "app.nine"));
}

TEST(AppNameIndexSorting, ASubsetUsesTheIndexAndAForeignListIsSortedOnItsOwn) {
    // One index serves both lists below. The entries of the subset match it in identifier and
    // name, so their indexed order holds.
    AppNameIndex index(mixedScripts);
    Dictionary subset{{"com.example.zebra", "Zebra"}, {"com.tencent.xin", "微信"}};
    EXPECT_THAT(*index.sortedIdentifiers(subset), ElementsAre("com.tencent.xin", "com.example.zebra"));
    // A renamed entry and an unknown one are not taken from the index.
    Dictionary foreign{
        {"com.example.zebra", "Aardvark"}, {"com.example.new", "Bee"}, {"com.tencent.xin", "微信"}};
    // The new name has to decide here: as "Aardvark" the renamed entry precedes "Bee", while its
    // indexed name "Zebra" would have put it last.
    EXPECT_THAT(*index.sortedIdentifiers(foreign),
                ElementsAre("com.tencent.xin", "com.example.zebra", "com.example.new"));
    // With no names at all the result is still a list that can be dereferenced, just an empty one.
    EXPECT_THAT(*AppNameIndex().sortedIdentifiers({}), IsEmpty());
}

struct SearchCase {
    const char* text;
    // Identifiers in the dictionary's key order, not in name order: for "mail" the entry named
    // "Gmail" stands between "Mail" and "MAIL", because "com.example.gmail" falls between their
    // identifiers.
    std::vector<std::string> found;
};

class AppNameIndexSearch : public testing::TestWithParam<SearchCase> {};

// Holds names that differ only in case, an upper-case Greek name that needs more than ASCII
// lower-casing, and a name that is not a string and so must match none of the texts searched for.
const Dictionary searchable{
    {"com.apple.mobilemail", "Mail"},
    {"com.example.shout", "MAIL"},
    {"com.example.gmail", "Gmail"},
    {"app.nine", "App 9"},
    {"app.ten", "App 10"},
    {"com.tencent.xin", "微信"},
    {"com.example.greek", "ΣΟΦΊΑ"},
    {"com.example.none", foundation::Value(true)},
};

TEST_P(AppNameIndexSearch, FindsLowerCasedNameSubstrings) {
    Dictionary found = AppNameIndex(searchable).entriesWithNameContaining(GetParam().text);
    EXPECT_EQ(found.keys(), GetParam().found);
    // The entries found carry the names as the list gave them, not the lower-cased forms used for
    // matching.
    for (const auto& [identifier, name] : found)
        EXPECT_EQ(name, *searchable.find(identifier)) << identifier;
}

// The search text is lower-cased too, so "MaIL" finds what "mail" finds. "com.apple" finds nothing
// because identifiers are not searched. "l " finds nothing because the space counts: "mail" ends
// in "l" with no space after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppNameIndexSearch,
    testing::Values(SearchCase{"mail", {"com.apple.mobilemail", "com.example.gmail", "com.example.shout"}},
                    SearchCase{"MaIL", {"com.apple.mobilemail", "com.example.gmail", "com.example.shout"}},
                    SearchCase{"com.apple", {}}, SearchCase{"app", {"app.nine", "app.ten"}},
                    SearchCase{"app 1", {"app.ten"}}, SearchCase{"信", {"com.tencent.xin"}},
                    SearchCase{"σοφία", {"com.example.greek"}}, SearchCase{"l ", {}}));

TEST(AppNameIndexSearchEdges, AnEmptyIndexFindsNothingAndAnEmptyTextFindsEverything) {
    EXPECT_TRUE(AppNameIndex().entriesWithNameContaining("a").empty());
    // The size is that of the whole list, so even the entry whose name is not a string is returned
    // for an empty text.
    EXPECT_EQ(AppNameIndex(searchable).entriesWithNameContaining("").size(), searchable.size());
}

} // namespace

// Each list is indexed right after the one before it, so it meets the names that list
// left prepared: a rename, a new app or a name of another type must still sort afresh.
struct SuccessionCase {
    // Names the step in failure messages, since all steps run in one test.
    const char* change;
    Dictionary list;
    std::vector<std::string> sorted;
};

TEST(AppNameIndexSuccession, AListThatFollowsAnotherSortsByItsOwnNames) {
    // The order of the steps is part of the test, as each differs from the one before by a single
    // kind of change. When "a.one" goes from "Mail" to "Zoo", for example, it must move from
    // second place to last; an order kept from the earlier list would leave it before "Notes". The
    // step from 1 to 1.0 changes only the type of a number, so the sorted order stays the same and
    // the check of the returned names has to tell the two apart.
    const std::vector<SuccessionCase> succession = {
        {"first list",
         {{"a.one", "Mail"}, {"b.two", "Notes"}, {"c.three", "Calendar"}},
         {"c.three", "a.one", "b.two"}},
        {"same entries",
         {{"a.one", "Mail"}, {"b.two", "Notes"}, {"c.three", "Calendar"}},
         {"c.three", "a.one", "b.two"}},
        {"renamed",
         {{"a.one", "Zoo"}, {"b.two", "Notes"}, {"c.three", "Calendar"}},
         {"c.three", "b.two", "a.one"}},
        {"added",
         {{"a.one", "Zoo"}, {"b.two", "Notes"}, {"c.three", "Calendar"}, {"d.four", "Books"}},
         {"d.four", "c.three", "b.two", "a.one"}},
        {"name not text",
         {{"a.one", "Zoo"}, {"b.two", foundation::Value(1)}, {"c.three", "Calendar"}},
         {"b.two", "c.three", "a.one"}},
        {"same number as a real",
         {{"a.one", "Zoo"}, {"b.two", foundation::Value(1.0)}, {"c.three", "Calendar"}},
         {"b.two", "c.three", "a.one"}},
        {"name text again",
         {{"a.one", "Zoo"}, {"b.two", "Zulu"}, {"c.three", "Calendar"}},
         {"c.three", "a.one", "b.two"}},
        {"removed", {{"a.one", "Zoo"}, {"c.three", "Calendar"}}, {"c.three", "a.one"}},
        {"back to the first",
         {{"a.one", "Mail"}, {"b.two", "Notes"}, {"c.three", "Calendar"}},
         {"c.three", "a.one", "b.two"}},
    };
    for (const SuccessionCase& step : succession) {
        // A new index is built for each step, so anything carried over from the last list lies
        // outside the index object.
        AppNameIndex index(step.list);
        EXPECT_EQ(*index.sortedIdentifiers(step.list), step.sorted) << step.change;
        // Names found come from this list, not from the one before.
        for (const auto& [identifier, name] : index.entriesWithNameContaining(""))
            EXPECT_TRUE(name.isIdenticalTo(*step.list.find(identifier))) << step.change << ": " << identifier;
    }
}

TEST(AppNameIndexSuccession, ASearchOfAnotherListLeavesTheIndexedOneAsItWas) {
    AppNameIndex index(mixedScripts);
    // Shares both identifiers with the index but renames one of them, so the index cannot simply
    // be used for it.
    Dictionary foreign{{"com.example.zebra", "Aardvark"}, {"com.tencent.xin", "微信"}};
    EXPECT_THAT(*index.sortedIdentifiers(foreign), ElementsAre("com.tencent.xin", "com.example.zebra"));
    // "zeb" matches only the indexed name "Zebra". Had sorting the foreign list replaced that name
    // with "Aardvark", nothing would be found.
    EXPECT_THAT(index.entriesWithNameContaining("zeb").keys(), ElementsAre("com.example.zebra"));
    EXPECT_EQ(index.sortedIdentifiers(mixedScripts)->back(), "com.example.zebra");
}
