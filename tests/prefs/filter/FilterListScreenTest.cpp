// The filter list through the headless UIKit, as a person uses it: rows and names,
// dragging within and between the lists, deleting, opening a rule, adding one, and the
// first-visit reminder.

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationItem.h"
#include "prefs/applist/VLMAppListViewController.h"
#include "tests/prefs/filter/FilterScreens.h"

#include <filesystem>
#include <functional>

namespace {

using foundation::Array;
using foundation::Dictionary;
using prefs::testsupport::FilterScreens;
using prefs::testsupport::ScreenStack;
using Names = std::vector<std::string>;

// Drives the filter list with simulated taps, drags and deletions, then compares the table's rows
// and the preference file on the test device with what they should hold. A typical test writes the
// main file, opens the list, answers the application request if names matter, acts, and reads the
// file back. That order counts: the screen works on the document it loaded, so contents written
// later would not reach it. The shared fixture marks the reminder as declined before a test body
// runs, while the reminder tests further down remove that mark again. Leaving the list also saves,
// so checks on immediate saving come before going back.
class FilterListScreen : public FilterScreens {};

TEST_F(FilterListScreen, ShowsBothListsUnderTheirLabelsWithNamesFromTheAppList) {
    // "com.example.gone" is left out of both answers below, so its row stays blank after the other
    // names have arrived.
    writeMain({{"Enabled", Array{rule("com.example.mail"), rule("com.example.gone")}},
               {"Disabled", Array{rule("com.example.notes")}}});
    openFilterList();
    EXPECT_EQ(filterList->title(), "Notification Filter");
    EXPECT_EQ(listTable().numberOfSections(), 2);
    EXPECT_EQ(listTable().titleForHeaderInSection(0), "Valid");
    EXPECT_EQ(listTable().titleForHeaderInSection(1), "Invalid");
    EXPECT_EQ(ScreenStack::rowTitles(listTable(), 0), (Names{"", ""})) << "no names before the first answer";

    stack.answerAppList({{"com.example.only", "Only"}});
    EXPECT_FALSE(filterList->fullAppList()) << "an answer with one application is ignored";
    // The ignored one-entry answer must not use up the request: this second answer still has to
    // fill in the names.
    stack.answerAppList({{"com.example.mail", "Mail"}, {"com.example.notes", "Notes"}});
    EXPECT_EQ(ScreenStack::rowTitles(listTable(), 0), (Names{"Mail", ""}));
    EXPECT_EQ(ScreenStack::rowTitles(listTable(), 1), (Names{"Notes"}));

    auto cell = ScreenStack::cell(listTable(), 1, 0);
    EXPECT_EQ(cell->detailTextLabel()->text(), "Tap to change");
    EXPECT_EQ(cell->detailTextLabel()->textColor(), UIColor::grayColor());
    EXPECT_NE(cell->imageView()->image(), nullptr) << "an application missing from the list keeps its icon";
    // Editing mode is on without anyone switching it on, so dragging and deleting work from the
    // first moment. Other tests tap rows in this same state to open rules, so selection has to
    // keep working during editing.
    EXPECT_TRUE(listTable().isEditing());
    EXPECT_EQ(listTable().editingStyleForRowAtIndexPath({0, 0}), UITableViewCellEditingStyle::Delete);
    EXPECT_TRUE(listTable().canMoveRowAtIndexPath({1, 0}));
    EXPECT_FALSE(listTable().shouldIndentWhileEditingRowAtIndexPath({0, 0}));
}

TEST_F(FilterListScreen, DraggingReordersOrSwitchesRulesAndSavesAtOnce) {
    struct Case {
        const char* name;
        NSIndexPath from;
        // The destination row is counted after the dragged rule has been taken out. From a, b, c,
        // moving row 0 to row 2 leaves b, c and puts a at index 2, giving b, c, a. Coming from the
        // other list, row 3 equals the old row count and means the end.
        NSIndexPath to;
        Names enabled;
        Names disabled;
    };
    const std::vector<Case> cases{
        {"first row to row 2 of a, b, c", {0, 0}, {0, 2}, {"b", "c", "a"}, {"x", "y"}},
        {"last row to row 0", {0, 2}, {0, 0}, {"c", "a", "b"}, {"x", "y"}},
        {"into the other list at row 1", {0, 1}, {1, 1}, {"a", "c"}, {"x", "b", "y"}},
        {"switched on at the end", {1, 0}, {0, 3}, {"a", "b", "c", "x"}, {"y"}},
    };
    for (const Case& test : cases) {
        // The file is written afresh for each case because the previous one rearranged it. The
        // unrelated "enable" key is there to show that saving a move keeps settings the list does
        // not handle.
        writeMain({{"Enabled", Array{rule("a"), rule("b"), rule("c")}},
                   {"Disabled", Array{rule("x"), rule("y")}},
                   {"enable", true}});
        openFilterList();
        ASSERT_TRUE(listTable().userMoveRow(test.from, test.to)) << test.name;
        // Read while the list is still open. Going back saves too, so checking after it could not
        // show that the drag itself had saved.
        EXPECT_EQ(identifiers(stored("Enabled")), test.enabled) << test.name;
        EXPECT_EQ(identifiers(stored("Disabled")), test.disabled) << test.name;
        EXPECT_EQ(mainFile().find("enable")->boolValue(), true) << test.name;
        // Closes the list before the next case writes its file, so the save on leaving cannot put
        // this case's rules over the new contents.
        stack.back();
    }
}

TEST_F(FilterListScreen, MovingTheOnlyEnabledRuleLeavesAnEmptyEnabledList) {
    // "Disabled" is missing from the file on purpose. Loading supplies an empty list for it, which
    // makes section 1 a valid place to drop the rule.
    writeMain({{"Enabled", Array{rule("a")}}});
    openFilterList();
    ASSERT_TRUE(listTable().userMoveRow({0, 0}, {1, 0}));
    // Asks the file directly instead of using stored(), which returns an empty array for a missing
    // key as well. Here the key itself must still exist with an empty list.
    EXPECT_EQ(mainFile().array("Enabled"), Array());
    EXPECT_EQ(identifiers(stored("Disabled")), Names{"a"});
    EXPECT_EQ(listTable().numberOfRowsInSection(0), 0);
}

TEST_F(FilterListScreen, DeletingRemovesTheRuleFromTheFileAndTheSectionKeepsItsHeader) {
    writeMain({{"Enabled", Array{rule("a"), rule("b")}}, {"Disabled", Array{rule("x")}}});
    openFilterList();
    ASSERT_TRUE(listTable().userDeleteRow({0, 0}));
    EXPECT_EQ(identifiers(stored("Enabled")), Names{"b"});
    ASSERT_TRUE(listTable().userDeleteRow({1, 0}));
    EXPECT_EQ(stored("Disabled"), Array());
    // Removing the last rule empties the section without removing it. Section numbers therefore
    // keep their meaning, and section 1 is still the disabled list.
    EXPECT_EQ(listTable().numberOfRowsInSection(1), 0);
    EXPECT_EQ(listTable().titleForHeaderInSection(1), "Invalid");
}

TEST_F(FilterListScreen, ElementsThatAreNotRulesStayInPlaceAsBlankRowsThatMoveAndDelete) {
    // Two elements are no dictionaries, and the one in "Disabled" is a dictionary without an
    // identifier. Each must keep a row, because row numbers serve as array indexes: hiding "stray
    // text" would make row 0 point at the wrong element.
    writeMain(
        {{"Enabled", Array{"stray text", rule("a"), 42}}, {"Disabled", Array{Dictionary{{"mode", "x"}}}}});
    openFilterList();
    stack.answerAppList({{"a", "Alpha"}, {"b", "Beta"}});
    EXPECT_EQ(ScreenStack::rowTitles(listTable(), 0), (Names{"", "Alpha", ""}));

    ASSERT_TRUE(listTable().userMoveRow({0, 0}, {0, 2}));
    EXPECT_EQ(stored("Enabled"), (Array{rule("a"), 42, "stray text"}));
    // After the move the list is a, 42, "stray text", so row 1 is the number. Deleting it must
    // leave its neighbours in order.
    ASSERT_TRUE(listTable().userDeleteRow({0, 1}));
    EXPECT_EQ(stored("Enabled"), (Array{rule("a"), "stray text"}));

    // A rule without "sectionID" opens an editor that finds no rule.
    auto editor = openRule(1, 0);
    EXPECT_FALSE(editor->appCondition());
    EXPECT_EQ(editor->title(), "");
}

TEST_F(FilterListScreen, TappingARuleInBothListsOpensTheEnabledOneSharingTheDocument) {
    writeMain({{"Enabled", Array{rule("com.example.mail")}}, {"Disabled", Array{rule("com.example.mail")}}});
    openFilterList();
    stack.answerAppList({{"com.example.mail", "Mail"}, {"com.example.notes", "Notes"}});
    // The tapped row is in the disabled list, yet the editor gets the enabled rule: rules are
    // looked up by identifier, with "Enabled" searched first.
    auto editor = openRule(1, 0);
    EXPECT_EQ(editor->title(), "Mail");
    EXPECT_EQ(editor->sectionID(), "com.example.mail");
    ASSERT_TRUE(editor->appCondition());
    // Compares identity, since the two rules have equal contents and an equality check would pass
    // for either. Sharing the object is also what lets an edit in the editor show up in the list's
    // document.
    EXPECT_TRUE(
        editor->appCondition()->isSameObject(*filterList->data().array("Enabled")->at(0).asDictionary()));
    EXPECT_FALSE(editor->data().isSameObject(filterList->data())) << "only the top level is copied";
    // The nested lists are shared although the top-level dictionary is a copy. A change inside a
    // list is seen by both screens, whereas replacing a top-level key is seen only by the screen
    // that does it.
    EXPECT_TRUE(editor->data().array("Disabled")->isSameObject(*filterList->data().array("Disabled")));
    EXPECT_EQ(listTable().indexPathForSelectedRow(), std::nullopt);
}

TEST_F(FilterListScreen, PickingAnApplicationAddsARuleThatShowsOnReturn) {
    writeMain({{"Enabled", Array{rule("com.example.mail")}}});
    openFilterList();
    const Dictionary apps{{"com.example.mail", "Mail"}, {"com.example.notes", "Notes"}};
    // Picks the application in the given row of the picker that "New" opens.
    auto pick = [&](int row) {
        // A failed assertion in here only leaves the lambda; the test carries on with its next
        // statement.
        ASSERT_EQ(filterList->navigationItem().rightBarButtonItem()->title(), "New");
        filterList->navigationItem().rightBarButtonItem()->userTap();
        auto picker = std::dynamic_pointer_cast<VLMAppListViewController>(stack.top());
        ASSERT_NE(picker, nullptr);
        // The picker needs an answer of its own after it opens, even though the list has already
        // received one.
        stack.answerAppList(apps);
        ASSERT_TRUE(picker->tableView()->userSelectRow({0, row}));
        EXPECT_EQ(stack.top(), filterList) << "the picker closed";
    };

    stack.answerAppList(apps);
    // Mail already has an enabled rule, so picking it closes the picker and changes nothing. Row
    // 1, Notes, is then appended behind it.
    pick(0);
    EXPECT_EQ(identifiers(stored("Enabled")), Names{"com.example.mail"}) << "no second rule for Mail";
    pick(1);
    EXPECT_EQ(identifiers(stored("Enabled")), (Names{"com.example.mail", "com.example.notes"}));
    EXPECT_EQ(ScreenStack::rowTitles(listTable(), 0), (Names{"Mail", "Notes"}))
        << "the list reloaded the file on return";
}

// A main file that came in the binary form holding a text XML cannot carry stays
// savable: moving a rule and adding one reach the file, still in the binary form.
TEST_F(FilterListScreen, ABinaryMainFileHoldingAControlCharacterIsSavedAgain) {
    // The keyword literal is split because a hexadecimal escape takes in every hex digit that
    // follows. Written in one piece, "\x01b" would be the single character 0x1B instead of 0x01
    // followed by b.
    const Dictionary main{{"Enabled", Array{rule("com.example.mail", Array{item("message", "contains",
                                                                                "a\x01"
                                                                                "b")}),
                                            rule("com.example.chat")}},
                          {"Disabled", Array()}};
    const auto file = stack.device().hostPath(FilterRuleStore::mainFilePath);
    // Serialized as binary right here, so the starting format is certain and does not depend on
    // what writeMain chooses.
    ASSERT_TRUE(
        foundation::FileSystem::writeAtomically(file, foundation::PropertyList::serializeBinary(main)).ok());
    openFilterList();
    const Dictionary apps{{"com.example.mail", "Mail"}, {"com.example.notes", "Notes"}};
    stack.answerAppList(apps);
    // Moves the very rule that holds the control character, leaving only chat enabled. Notes is
    // then added behind chat, so both kinds of save have to carry the character.
    ASSERT_TRUE(listTable().userMoveRow({0, 0}, {1, 0}));
    filterList->navigationItem().rightBarButtonItem()->userTap();
    auto picker = std::dynamic_pointer_cast<VLMAppListViewController>(stack.top());
    ASSERT_NE(picker, nullptr);
    stack.answerAppList(apps);
    ASSERT_TRUE(picker->tableView()->userSelectRow({0, 1}));

    const nlohmann::json read = stack.readWithPlistlib(FilterRuleStore::mainFilePath);
    EXPECT_EQ(read["Enabled"][0]["sectionID"], "com.example.chat");
    EXPECT_EQ(read["Enabled"][1]["sectionID"], "com.example.notes");
    EXPECT_EQ(read["Disabled"][0]["items"][0]["keyword"], "a\x01"
                                                          "b");
    // "bplist00" is the header that opens a binary property list, so this shows that neither save
    // switched the file to XML.
    EXPECT_TRUE(foundation::FileSystem::read(file, 1 << 20)->starts_with("bplist00"));
}

// A list or a rule's "items" that is not a list reads as empty and is replaced by the
// next save that changes it: the file's bytes are kept beside it first, once.
TEST_F(FilterListScreen, ASaveThatReplacesAWrongTypedListKeepsTheFileBesideIt) {
    struct Case {
        const char* what;
        Dictionary main;
        // What the person does that saves; true when the save replaces the odd value.
        std::function<void()> act;
        bool replaces;
    };
    // Opening and leaving is enough to save. Loading has already put empty lists where the wrong
    // types stood, so this save replaces them in the file.
    const auto leaveTheList = [this] {
        openFilterList();
        stack.back();
    };
    const auto addAnItemToTheFirstRule = [this] {
        openFilterList();
        auto editor = openRule(0, 0);
        // openRule reports a wrong screen without stopping and may return null, so the pointer is
        // checked before it is dereferenced.
        ASSERT_NE(editor, nullptr);
        // Below the three field rows, the rule has no item rows: "New" is the fourth.
        openItem(*editor, 3);
        // Goes back through the item editor, the condition list editor and the filter list, so
        // that leaving the list saves as well.
        for (int screen = 0; screen < 3; ++screen)
            stack.back();
    };
    // The last two cases start from the same file. Text in "items" is replaced only once an item
    // is added, so merely leaving the list must keep the text and put no copy beside the file.
    const std::vector<Case> cases{
        {"Enabled is text", {{"Enabled", "a string"}, {"Disabled", Array()}}, leaveTheList, true},
        {"Disabled is a number", {{"Enabled", Array{rule("com.a")}}, {"Disabled", 7}}, leaveTheList, true},
        {"a rule's items are text, and the rule gets an item",
         {{"Enabled", Array{Dictionary{{"sectionID", "com.a"}, {"items", "not a list"}}}},
          {"Disabled", Array()}},
         addAnItemToTheFirstRule,
         true},
        {"a rule's items are text, and only the list is left",
         {{"Enabled", Array{Dictionary{{"sectionID", "com.a"}, {"items", "not a list"}}}},
          {"Disabled", Array()}},
         leaveTheList,
         false},
    };
    const auto file = stack.device().hostPath(FilterRuleStore::mainFilePath);
    // Using += appends the suffix to the file name itself; the /= operator would have made it a
    // separate path component.
    const auto kept = std::filesystem::path(file) += ".unreadable";
    const auto keptBytes = [&] {
        foundation::Result<std::string> bytes = foundation::FileSystem::read(kept, 1 << 20);
        return bytes ? *bytes : std::string("(none)");
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // A copy left by the previous case would make the case that expects none fail, and could
        // hide a missing copy in the others.
        std::filesystem::remove(kept);
        writeMain(test.main);
        // Taken after the file is written and before the action, so these are exactly the bytes
        // the copy must hold.
        const std::string before = *foundation::FileSystem::read(file, 1 << 20);
        test.act();
        // Assertions inside the action only return from its lambda, so a fatal failure there has
        // to be caught here to end the test.
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(mainWrites() > 0);
        if (!test.replaces) {
            EXPECT_FALSE(std::filesystem::exists(kept)) << keptBytes();
            continue;
        }
        EXPECT_EQ(keptBytes(), before);
        const nlohmann::json read = stack.readWithPlistlib(FilterRuleStore::mainFilePath);
        EXPECT_TRUE(read["Enabled"].is_array() && read["Disabled"].is_array());
        // Once: a later save keeps nothing more.
        leaveTheList();
        EXPECT_EQ(keptBytes(), before);
    }
}

// Opening the list creates the two empty lists in memory only. The file comes into being with the
// save on leaving.
TEST_F(FilterListScreen, ANewFileHoldsBothListsOnceTheListIsLeft) {
    openFilterList();
    EXPECT_FALSE(stack.readFile(FilterRuleStore::mainFilePath).hasDictionary()) << "showing writes nothing";
    stack.back();
    EXPECT_EQ(mainFile(), (Dictionary{{"Enabled", Array()}, {"Disabled", Array()}}));
}

class FirstVisitReminder : public FilterScreens {
protected:
    // The base class constructor runs first and writes the declined mark, so deleting the base
    // file here undoes it before the test body opens the list.
    FirstVisitReminder() { std::filesystem::remove(stack.device().hostPath(FilterRuleStore::baseFilePath)); }
};

TEST_F(FirstVisitReminder, ShowsThePictureAtSixTenthsWithRoundedTopCornersAboveTwoButtons) {
    openFilterList();
    auto dialog = reminder();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(filterList->shown());
    EXPECT_EQ(dialog->buttonTitles(), (Names{"Do not remind me again", "OK"}));
    const auto& content = dialog->containerView();
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->subviews().size(), 1u);
    auto imageView = std::dynamic_pointer_cast<UIImageView>(content->subviews()[0]);
    ASSERT_NE(imageView, nullptr);
    ASSERT_NE(imageView->image(), nullptr);
    const CGSize picture = imageView->image()->size();
    // Guards the size checks below: with an empty picture the expected rectangle would be zero,
    // and a missing layout would pass.
    EXPECT_GT(picture.width, 0);
    // Both sides shrink by the same factor, which keeps the proportions: a picture of 500 by 300
    // would be shown at 300 by 180.
    const CGRect expected(0, 0, picture.width * 0.6, picture.height * 0.6);
    EXPECT_EQ(content->frame(), expected);
    EXPECT_EQ(imageView->frame(), expected);
    EXPECT_EQ(imageView->contentMode(), UIViewContentMode::ScaleAspectFit);
    EXPECT_EQ(imageView->maskPath(), UIBezierPath::bezierPathWithRoundedRect(
                                         expected, UIRectCornerTopLeft | UIRectCornerTopRight, CGSize{7, 7}));
}

TEST_F(FirstVisitReminder, OkShowsItAgainAtTheNextAppearanceAndItCausesNoAppearanceCallbacks) {
    writeMain({{"Enabled", Array{rule("a")}}});
    openFilterList();
    // Counted after the setup and the opening, so a difference can only come from closing the
    // dialog. Since leaving the list saves, an unchanged count shows that the screen was not told
    // it had disappeared.
    const std::size_t writesBefore = mainWrites();
    ASSERT_NE(reminder(), nullptr);
    EXPECT_TRUE(filterList->isAppearing()) << "the dialog is a view over the screen";
    reminder()->userTapButton(1);
    EXPECT_EQ(reminder(), nullptr);
    EXPECT_EQ(mainWrites(), writesBefore) << "closing the dialog is no disappearance";
    EXPECT_FALSE(FilterRuleStore::reminderDeclined());

    // OK stores nothing, so the same list asks again as soon as it reappears, without having to be
    // created anew.
    openRule(0, 0);
    stack.back();
    EXPECT_NE(reminder(), nullptr) << "back from an editor";
}

TEST_F(FirstVisitReminder, DeclinedItNeverShowsAgainAlsoAfterARestart) {
    openFilterList();
    reminder()->userTapButton(0);
    EXPECT_EQ(reminder(), nullptr);
    EXPECT_EQ(stack.readFile(FilterRuleStore::baseFilePath).dictionary,
              (Dictionary{{"NotificationAlert", true}}));
    stack.back();
    // A new controller stands in for the restart. It shares no members with the first one, so the
    // answer has to come from the stored flag.
    openFilterList();
    EXPECT_EQ(reminder(), nullptr);
    EXPECT_TRUE(filterList->shown());
}

TEST_F(FirstVisitReminder, WithoutThePictureOnlyTheButtonsShow) {
    // Removed before opening, because the reminder is already built by the time openFilterList
    // returns.
    std::filesystem::remove(stack.device().hostPath(VLMFilterTableController::reminderImagePath));
    openFilterList();
    ASSERT_NE(reminder(), nullptr);
    EXPECT_EQ(reminder()->containerView()->frame(), CGRect());
    EXPECT_EQ(reminder()->buttonTitles().size(), 2u);
}

} // namespace
