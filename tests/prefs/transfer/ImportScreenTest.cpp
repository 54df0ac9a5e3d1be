// The import selection screen: what it lists, how the switches, the search and
// "Check/Uncheck All" change the selection, and how a merge ends.

#include "platform/foundation/FileSystem.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIColor.h"
#include "tests/prefs/transfer/ImportScreens.h"
#include "tests/support/FileSizeLimit.h"

#include <filesystem>
#include <gmock/gmock.h>

using foundation::Array;
using foundation::Dictionary;
using namespace prefs::testsupport;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Names chosen so the "zh_CN" order (Han by pinyin before Latin) differs from the
// identifiers' order.
const Dictionary namedApps{
    {"com.a", "Zebra"}, {"com.b", "微信"}, {"com.c", "apple"}, {"com.d", "Mango"}, {"com.e", "Not imported"}};
// The two sides overlap only in part: com.e is installed but has no rule, and not.installed has a
// rule but is not installed. Both must stay off the list, which leaves com.a to com.d.
const Dictionary importedRules{
    {"Enabled", Array{rule("com.a", {"a"}), rule("com.b", {"b"}), rule("not.installed", {"n"})}},
    {"Disabled", Array{rule("com.c", {"c"}), rule("com.d", {"d"})}},
};

class ImportScreen : public ImportScreens {
protected:
    // The screen most tests start from: the rules above are set first, then the answer naming the
    // apps is delivered, so on return the rows are filled in and all four apps are selected.
    std::shared_ptr<VLMXImportAppListViewController> openNamed() {
        return openAnswered(importedRules, namedApps);
    }
    std::vector<std::string> rowTitles(VLMXImportAppListViewController& screen) {
        return ScreenStack::rowTitles(*screen.tableView());
    }
};

TEST_F(ImportScreen, IsBuiltWithTitleButtonSearchAndTableAndAsksForTheList) {
    // No answer is delivered in this test, so the checks at the end see the screen as it is while
    // it waits for the list: no rows and nothing selected.
    auto screen = openImport(std::nullopt);
    EXPECT_EQ(controller, screen);
    auto posts =
        foundation::Recorder::shared().eventsOfKind(foundation::Recorder::kindDistributedNotification);
    // Fatal, because the next line reads posts[0]. Exactly one request may go out for one opening.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].name, "lan.kavor.velmo.getapps");

    UIButton& button = titleButton(*screen);
    EXPECT_EQ(button.buttonType(), UIButtonType::Custom);
    EXPECT_EQ(button.titleForState(UIControlStateNormal), "  Confirm  ");
    EXPECT_TRUE(button.backgroundColor().has_value());
    EXPECT_EQ(screen->navigationItem().rightBarButtonItem()->title(), "Check/Uncheck All");

    UISearchController& search = *screen->searchController();
    EXPECT_EQ(screen->navigationItem().searchController().get(), &search);
    EXPECT_FALSE(screen->navigationItem().hidesSearchBarWhenScrolling());
    EXPECT_FALSE(search.obscuresBackgroundDuringPresentation());
    EXPECT_EQ(search.searchBar()->delegate(), screen.get());
    EXPECT_EQ(search.searchBar()->placeholder(), "Search");
    EXPECT_EQ(screen->tableView()->style(), UITableViewStyle::Grouped);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_THAT(screen->preferencesAppList(), IsEmpty());
}

// Three orders are at work. The rows follow the names, with 微信 before the Latin ones and capitals
// ignored, so apple comes before Mango. The identifiers follow the rows. The selection follows the
// imported rules instead, "Enabled" first and then "Disabled".
TEST_F(ImportScreen, ListsTheInstalledImportedAppsByNameAllSelected) {
    auto screen = openNamed();
    EXPECT_THAT(rowTitles(*screen), ElementsAre("微信", "apple", "Mango", "Zebra"));
    EXPECT_THAT(screen->identifiers(), ElementsAre("com.b", "com.c", "com.d", "com.a"));
    EXPECT_THAT(screen->preferencesAppList(), ElementsAre("com.a", "com.b", "com.c", "com.d"));
    EXPECT_THAT(switchStates(*screen), ElementsAre(true, true, true, true));
    EXPECT_FALSE(screen->fullAppList().contains("com.e"));

    auto cell = ScreenStack::cell(*screen->tableView(), 1);
    EXPECT_EQ(cell->style(), UITableViewCellStyle::Subtitle);
    EXPECT_EQ(cell->reuseIdentifier(), "EnabledAppCell");
    EXPECT_EQ(cell->detailTextLabel()->text(), "com.c");
    EXPECT_EQ(cell->detailTextLabel()->textColor(), UIColor::grayColor());
    // Row 1 of section 0 gives the digits 1 (the section plus one) and 1 (the row), hence 11.
    EXPECT_EQ(rowSwitch(*screen, 1).tag(), 11);
}

// One rule has no "sectionID" and one has a number there. Neither may reach the list or stop the
// valid rule after them from being listed.
TEST_F(ImportScreen, ImportedRulesWithoutAStringSectionIDAreNeverListed) {
    Dictionary imported{{"Enabled", Array{Dictionary{{"mode", "blacklist"}}, Dictionary{{"sectionID", 3}},
                                          rule("com.a", {"a"})}}};
    auto screen = openAnswered(imported, namedApps);
    EXPECT_THAT(screen->identifiers(), ElementsAre("com.a"));
}

TEST_F(ImportScreen, AOneAppAnswerIsIgnoredAndALaterAnswerSelectsEverythingAgain) {
    auto screen = openImport(importedRules);
    stack.answerAppList({{"com.a", "Zebra"}});
    // The same one-app answer is handed straight to the method as well, so both ways in are shown
    // to leave the list empty, although com.a has an imported rule.
    screen->recieveAppList({{"com.a", "Zebra"}});
    EXPECT_THAT(screen->identifiers(), IsEmpty());

    stack.answerAppList(namedApps);
    // Row 0 is 微信, so this takes com.b out of the selection. Without this change the second full
    // answer could not be seen to select everything again.
    rowSwitch(*screen, 0).userSetOn(false);
    ASSERT_THAT(screen->preferencesAppList(), ElementsAre("com.a", "com.c", "com.d"));
    stack.answerAppList(namedApps);
    EXPECT_THAT(screen->preferencesAppList(), ElementsAre("com.a", "com.b", "com.c", "com.d"));
    EXPECT_THAT(switchStates(*screen), ElementsAre(true, true, true, true));
}

TEST_F(ImportScreen, ASwitchRemovesEveryOccurrenceAndAddsOneAtTheEnd) {
    // com.a has a rule in both imported lists, so it is selected twice.
    Dictionary imported{{"Enabled", Array{rule("com.a", {"1"}), rule("com.b", {"b"})}},
                        {"Disabled", Array{rule("com.a", {"2"})}}};
    auto screen = openAnswered(imported, namedApps);
    ASSERT_THAT(screen->preferencesAppList(), ElementsAre("com.a", "com.b", "com.a"));
    ASSERT_THAT(screen->identifiers(), ElementsAre("com.b", "com.a"));

    // Row 1 is com.a, shown as Zebra, since 微信 sorts first. Its single row stands for both
    // occurrences, so switching it off has to remove the first and the third entry and leave
    // com.b.
    rowSwitch(*screen, 1).userSetOn(false);
    EXPECT_THAT(screen->preferencesAppList(), ElementsAre("com.b"));
    rowSwitch(*screen, 1).userSetOn(true);
    EXPECT_THAT(screen->preferencesAppList(), ElementsAre("com.b", "com.a"));

    // Selected once now: an overwrite takes each of its two rules once, the last wins.
    confirm(*screen, "Overwrite");
    // The order comes from the changed selection: com.b is merged first, then com.a. The rule with
    // keyword 1 is added and the one with keyword 2 then replaces it in place, so a single com.a
    // rule is left.
    EXPECT_THAT(stored("Enabled"), ElementsAre("com.b:b", "com.a:2"));
}

TEST_F(ImportScreen, ASwitchDuringASearchChangesTheRowItShows) {
    auto screen = openNamed();
    searchBar(*screen).userSetText("an");
    ASSERT_THAT(screen->identifiers(), ElementsAre("com.d"));
    // Row 0 is Mango while the search is on, but 微信 in the full list. A switch resolved against
    // the full list would remove com.b here instead of com.d.
    rowSwitch(*screen, 0).userSetOn(false);
    EXPECT_THAT(screen->preferencesAppList(), ElementsAre("com.a", "com.b", "com.c"));
}

TEST_F(ImportScreen, SearchingShowsMatchingNamesAndKeepsTheSelection) {
    auto screen = openNamed();
    // Row 3 is Zebra. Its off state has to follow the app to row 2 of the search results below,
    // and its absence from the selection has to outlast the search.
    rowSwitch(*screen, 3).userSetOn(false);
    searchBar(*screen).userSetText("A");
    EXPECT_THAT(rowTitles(*screen), ElementsAre("apple", "Mango", "Zebra"));
    EXPECT_THAT(switchStates(*screen), ElementsAre(true, true, false));
    // Each identifier begins with "com" but no name contains it, so an empty result shows that
    // only names are searched.
    searchBar(*screen).userSetText("com");
    EXPECT_THAT(rowTitles(*screen), IsEmpty());
    searchBar(*screen).userTapCancel();
    EXPECT_THAT(rowTitles(*screen), ElementsAre("微信", "apple", "Mango", "Zebra"));
    EXPECT_THAT(screen->preferencesAppList(), ElementsAre("com.b", "com.c", "com.d"));
}

TEST_F(ImportScreen, CheckAllAlternatesAndDuringASearchDropsTheHiddenApps) {
    auto screen = openNamed();
    searchBar(*screen).userSetText("a"); // apple, Mango, Zebra; 微信 is hidden
    // The flag is process-wide: whichever way this tap goes, the next goes the other.
    bool clears = checkAllFlag;
    // With the flag set on entry this tap clears and a second one is needed to select; with it
    // unset this tap already selects. Both ways arrive at the same state, so the test does not
    // depend on which tests ran before it in the process.
    tapCheckAll(*screen);
    if (clears) {
        EXPECT_THAT(screen->preferencesAppList(), IsEmpty());
        tapCheckAll(*screen);
    }
    // Selecting all rebuilds the selection from the rows on show, in their order: apple, Mango,
    // Zebra. com.b was selected on opening but is hidden by the search, so it is lost.
    EXPECT_THAT(screen->preferencesAppList(), ElementsAre("com.c", "com.d", "com.a"));
    EXPECT_THAT(switchStates(*screen), ElementsAre(true, true, true));
    EXPECT_TRUE(checkAllFlag);

    confirm(*screen, "Append");
    // com.c and com.d were imported from "Disabled" but have no match in the main file, so they
    // are stored under "Enabled". com.b is not stored at all.
    EXPECT_THAT(stored("Enabled"), ElementsAre("com.c:c", "com.d:d", "com.a:a"));

    // The next tap, on a new screen too, clears even the hidden rows.
    auto next = openNamed();
    // The flag was left set by the selecting tap on the first screen, so this tap clears although
    // the new screen opened with everything selected.
    tapCheckAll(*next);
    EXPECT_THAT(next->preferencesAppList(), IsEmpty());
    EXPECT_THAT(switchStates(*next), ElementsAre(false, false, false, false));
    EXPECT_FALSE(checkAllFlag);
}

// The tap is accepted, but no row stays selected and the app's choice does not change. Only the
// switch and the "Check/Uncheck All" button alter the selection.
TEST_F(ImportScreen, TappingARowOnlyDeselectsIt) {
    auto screen = openNamed();
    EXPECT_TRUE(screen->tableView()->userSelectRow({0, 1}));
    EXPECT_EQ(screen->tableView()->indexPathForSelectedRow(), std::nullopt);
    EXPECT_THAT(screen->preferencesAppList(), ElementsAre("com.a", "com.b", "com.c", "com.d"));
}

TEST_F(ImportScreen, TheMergeTypeAlertOffersOverwriteAppendAndCancel) {
    auto screen = openNamed();
    titleButton(*screen).userTap();
    auto alert = stack.alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->preferredStyle(), UIAlertControllerStyle::Alert);
    EXPECT_EQ(alert->title(), "Velmo");
    EXPECT_EQ(alert->message(), "Please choose how to merge.");
    EXPECT_THAT(stack.actionTitles(), ElementsAre("Overwrite", "Append", "Cancel"));
    EXPECT_THAT(stack.actionStyles(),
                ElementsAre(UIAlertActionStyle::Destructive, UIAlertActionStyle::Destructive,
                            UIAlertActionStyle::Cancel));
}

TEST_F(ImportScreen, SuccessIsToldAndOkClosesTheScreen) {
    auto screen = openNamed();
    confirm(*screen, "Append");
    auto done = stack.alert();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->title(), "Velmo");
    EXPECT_EQ(done->message(), "Import successful!");
    EXPECT_THAT(stack.actionStyles(), ElementsAre(UIAlertActionStyle::Cancel));
    // The alert does not replace the screen on the stack; the screen goes only once OK is chosen.
    EXPECT_EQ(stack.top(), screen);
    ASSERT_TRUE(done->userChooseAction("OK"));
    EXPECT_NE(stack.top(), screen);
}

TEST_F(ImportScreen, WithoutAnImportedDictionaryNothingIsListedAndTheFileKeepsItsContent) {
    Dictionary general{{"Enabled", Array{rule("com.a", {"mine"})}}, {"Disabled", Array()}, {"General", true}};
    writeMain(general);
    // The braces make an empty Dictionary, so the screen does get a plist, one with neither an
    // "Enabled" nor a "Disabled" list.
    auto screen = openAnswered({}, namedApps);
    EXPECT_THAT(screen->identifiers(), IsEmpty());
    confirm(*screen, "Overwrite");
    // An overwrite replaces matching rules only, not the whole file. With nothing selected, the
    // existing rule and the unrelated "General" key both survive, and the merge still counts as a
    // success.
    EXPECT_EQ(mainFile().dictionary, general);
    EXPECT_EQ(stack.alert()->message(), "Import successful!");
}

class FailedImport : public ImportScreen {
protected:
    // Call it after confirm(), when the result alert has taken the place of the merge-type alert.
    // Unlike after a success, OK must leave the screen on top, so that the person can try again.
    void expectFailureAlertAndScreenKept(VLMXImportAppListViewController& screen) {
        auto alert = stack.alert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), "Velmo");
        EXPECT_EQ(alert->message(), "Import failed, your settings were not changed.");
        ASSERT_TRUE(alert->userChooseAction("OK"));
        EXPECT_EQ(stack.top(), screen.shared_from_this());
    }
};

TEST_F(FailedImport, AnUnreadableMainFileIsLeftUntouched) {
    auto path = stack.device().hostPath(FilterRuleStore::mainFilePath);
    // The file exists but cannot be parsed. Treating it as empty would let the overwrite replace
    // its content, which the last check of this test rules out.
    ASSERT_TRUE(foundation::FileSystem::writeAtomically(path, "not a property list").ok());
    auto screen = openNamed();
    confirm(*screen, "Overwrite");
    expectFailureAlertAndScreenKept(*screen);
    EXPECT_EQ(*foundation::FileSystem::read(path, 1024), "not a property list");
}

TEST_F(FailedImport, AFailedWriteIsReportedAndTheFileKeepsItsContent) {
    Dictionary before{{"Enabled", Array{rule("com.a", {"mine"})}}, {"Disabled", Array()}};
    // The file has to exist before the limit is set, because file_size throws for a missing path
    // and its result is the limit.
    writeMain(before);
    Dictionary imported{{"Enabled", Array{rule("com.a", {"imported"})}}};
    auto screen = openAnswered(imported, namedApps);
    {
        // The merged file is larger than the one there now.
        ::testsupport::FileSizeLimit limit(
            std::filesystem::file_size(stack.device().hostPath(FilterRuleStore::mainFilePath)));
        // The merge writes during this call, so it must happen while the limit is in force.
        // Appending adds the "imported" item to the "mine" rule, which pushes the new file past
        // the old size. The limit ends with the block, before the checks.
        confirm(*screen, "Append");
    }
    expectFailureAlertAndScreenKept(*screen);
    EXPECT_EQ(mainFile().dictionary, before);
}

// The digits are joined, not added: section 0, row 12 gives 1 and 12, so 112, and section 1, row 3
// gives 23. Adding one to the section keeps a leading digit for section 0. Reading back takes the
// first digit as the section, so 112 is row 12 of section 0, not row 2 of section 10.
TEST(SwitchTag, IsTheSectionPlusOneFollowedByTheRow) {
    struct Case {
        NSIndexPath indexPath;
        int tag;
    };
    for (const Case& each :
         {Case{{0, 0}, 10}, Case{{0, 12}, 112}, Case{{1, 3}, 23}, Case{{0, 10000}, 110000}}) {
        EXPECT_EQ(VLMXImportAppListViewController::switchTag(each.indexPath), each.tag);
        EXPECT_EQ(VLMXImportAppListViewController::indexPathForSwitchTag(each.tag), each.indexPath);
    }
    // A single digit has no row part, so it names no row.
    EXPECT_EQ(VLMXImportAppListViewController::indexPathForSwitchTag(7), std::nullopt);
    // A negative tag is refused too, not read as 12 without its sign.
    EXPECT_EQ(VLMXImportAppListViewController::indexPathForSwitchTag(-12), std::nullopt);
}

} // namespace
