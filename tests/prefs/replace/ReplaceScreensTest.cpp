/*
 * Drives the replacement-rule list, its rule editor and the app picker by simulated taps, then
 * checks what the screens show and what the rules file holds. The fixture owns the stack of
 * screens and the current list. A test usually seeds the file first, then opens the list, which
 * reads it; the app-list answer supplies the names. The editor opens from a list row and changes
 * the rule object the list holds, so one edit is visible in the editor, in the list's data and in
 * the file. Two parameterised suites repeat the same steps for the text rows and for files of odd
 * shapes.
 */
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationItem.h"
#include "prefs/applist/VLMAppListViewController.h"
#include "prefs/replace/ReplacementFile.h"
#include "prefs/replace/VLMReplaceItemController.h"
#include "prefs/replace/VLMReplaceTableController.h"
#include "tests/prefs/ScreenStack.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using foundation::Array;
using foundation::Dictionary;
using prefs::testsupport::ScreenStack;

// The list ignores an answer that holds a single app, so there has to be more than one entry.
// Identifiers absent here, such as com.example.gone, stand for apps that are not installed.
const Dictionary installedApps{
    {"com.example.mail", "Mail"}, {"com.example.chat", "Chat"}, {"com.example.news", "News"}};

// Starts from the product's own new rule, so a test names just the values that differ from the
// defaults. A change may have the wrong type on purpose: {"type", 5} gives a rule whose type is a
// number.
Dictionary rule(const std::string& sectionID, Dictionary changes = {}) {
    Dictionary made = replacementfile::newRule(sectionID);
    for (const auto& [key, value] : changes)
        made.set(key, value);
    return made;
}

// The list pointer is null until a test opens the list, so the table and editor helpers are usable
// only after that.
class ReplaceScreens : public testing::Test {
protected:
    // Opens the replacement list from the pane; SpringBoard answers its request.
    void openList() {
        // Each call makes a new controller, so opening a second time in one test shows what a
        // fresh screen loads from the file, not what the earlier one remembered.
        list = VLMReplaceTableController::make();
        stack.open(list);
        // Row titles come from this answer, so it has to arrive before a test looks at them.
        stack.answerAppList(installedApps);
    }
    UITableView& listTable() { return *list->tableView(); }
    UITableView& editorTable() { return *editor()->tableView(); }
    // Looks at the top of the stack at each call and gives null while the list or the picker is on
    // top. A test that must recognise the same editor later has to keep the pointer itself.
    std::shared_ptr<VLMReplaceItemController> editor() {
        return std::dynamic_pointer_cast<VLMReplaceItemController>(stack.top());
    }
    // The helpers that use ASSERT return void because the macro leaves the function with a plain
    // return. It ends the helper alone, not the test that called it.
    void openEditor(int row) {
        ASSERT_TRUE(listTable().userSelectRow({0, row}));
        ASSERT_NE(editor(), nullptr);
    }

    // In the picker on top: SpringBoard answers its request and the user picks the app.
    void pickInPicker(const std::string& identifier) {
        auto picker = std::dynamic_pointer_cast<VLMAppListViewController>(stack.top());
        ASSERT_NE(picker, nullptr);
        stack.answerAppList(installedApps);
        const auto& shown = picker->identifiers();
        // The position among the picker's identifiers serves as the row number, so the tests do
        // not depend on the order in which the picker sorts its apps.
        const auto found = std::find(shown.begin(), shown.end(), identifier);
        ASSERT_NE(found, shown.end());
        ASSERT_TRUE(picker->tableView()->userSelectRow({0, static_cast<int>(found - shown.begin())}));
    }
    void createRule(const std::string& identifier) {
        // The New button puts the picker on top, and picking an app returns to the list with the
        // rule already stored, so callers can read the file at once.
        list->navigationItem().rightBarButtonItem()->userTap();
        pickInPicker(identifier);
    }

    // The rules are set last, so they win over an entry of the same key in the other values. The
    // result is written as the whole file.
    void storeRules(const Array& rules, Dictionary others = {}) {
        others.set(replacementfile::rulesKey, rules);
        stack.writeFile(replacementfile::path, others);
    }
    // Reads the file again at each call, so an expectation sees what was really written and not
    // what a controller holds in memory.
    Dictionary file() { return stack.readFile(replacementfile::path).dictionary; }
    // A missing list and a list of the wrong type both read as empty here. Tests that must tell
    // these from a stored empty list compare the whole file instead.
    Array storedRules() { return file().array(replacementfile::rulesKey).value_or(Array{}); }
    std::string storedValue(std::size_t index, const std::string& key) {
        return replacementfile::valueOf(storedRules().at(index), key);
    }

    // Members are destroyed in reverse order, so the fixture lets go of the list before the stack
    // that showed it goes away.
    ScreenStack stack;
    std::shared_ptr<VLMReplaceTableController> list;
};

// The single section's key in the file is "Enabled", while its header reads "Setting"; the two are
// checked apart.
TEST_F(ReplaceScreens, WithoutAFileTheListIsEmptyAndLeavingItCreatesTheFile) {
    openList();
    EXPECT_EQ(list->title(), "Notification Replacement");
    EXPECT_EQ(list->sections(), std::vector<std::string>{"Enabled"});
    EXPECT_EQ(list->sectionTitles(), std::vector<std::string>{"Setting"});
    EXPECT_EQ(listTable().numberOfSections(), 1);
    EXPECT_EQ(listTable().titleForHeaderInSection(0), "Setting");
    EXPECT_EQ(listTable().numberOfRowsInSection(0), 0);
    ASSERT_NE(list->navigationItem().rightBarButtonItem(), nullptr);
    EXPECT_EQ(list->navigationItem().rightBarButtonItem()->title(), "New");
    stack.back();
    // Leaving saves even without an edit, so the file comes into being with an empty list rather
    // than without the key.
    EXPECT_EQ(file(), (Dictionary{{"Enabled", Array{}}}));
}

// A rule list that is not a list reads as empty; the save that replaces it keeps the
// file's bytes beside it first, once, and the file's other keys stay.
TEST_F(ReplaceScreens, ASaveThatReplacesAWrongTypedListKeepsTheFileBesideIt) {
    // A dictionary stands where the list belongs, and "other" is there to show whether the save
    // drops unrelated keys.
    stack.writeFile(
        replacementfile::path,
        Dictionary{{"Enabled", Dictionary{{"sectionID", "com.example.mail"}}}, {"other", "kept"}});
    const auto file = stack.device().hostPath(replacementfile::path);
    // The raw bytes are taken, not the parsed content, so a copy that was parsed and written anew
    // would be noticed.
    const std::string before = *foundation::FileSystem::read(file, 1 << 20);
    openList();
    EXPECT_EQ(listTable().numberOfRowsInSection(0), 0);
    stack.back();
    // The += operator of a path adds text without a separator, so the kept file lies in the same
    // folder with the suffix after its full name: x.plist becomes x.plist.unreadable.
    const auto kept = std::filesystem::path(file) += ".unreadable";
    EXPECT_EQ(*foundation::FileSystem::read(kept, 1 << 20), before);
    // Python's plistlib reads the result here, so the check does not rest on the product's own
    // reader.
    EXPECT_EQ(stack.readWithPlistlib(replacementfile::path),
              (nlohmann::json{{"Enabled", nlohmann::json::array()}, {"other", "kept"}}));
    // By now the file is well formed. A second round of edit and save must leave the kept copy
    // with the first bytes, not replace it with the repaired file.
    openList();
    createRule("com.example.chat");
    stack.back();
    EXPECT_EQ(*foundation::FileSystem::read(kept, 1 << 20), before) << "kept once";
}

// A rule is known by its position, not by its app, so the second pick of one app must add a rule
// and not find the first.
TEST_F(ReplaceScreens, PickingTheSameAppTwiceMakesTwoRulesWithTheSevenDefaults) {
    openList();
    createRule("com.example.mail");
    EXPECT_EQ(stack.top(), list);
    createRule("com.example.mail");
    EXPECT_EQ(storedRules(), (Array{rule("com.example.mail"), rule("com.example.mail")}));
    // The defaults are spelled out because rule() takes them from the product; comparing with
    // rule() alone would pass whatever the defaults were.
    EXPECT_EQ(storedRules().at(0), (Dictionary{{"sectionID", "com.example.mail"},
                                               {"type", "title"},
                                               {"method", "contains"},
                                               {"keyword", ""},
                                               {"replaceSectionID", ""},
                                               {"replaceTitle", ""},
                                               {"replaceMessage", ""}}));
    EXPECT_EQ(ScreenStack::rowTitles(listTable()), (std::vector<std::string>{"Mail", "Mail"}));
}

// The rule stored beforehand makes an unwanted rewrite visible as well as an unwanted new rule.
TEST_F(ReplaceScreens, GoingBackFromThePickerCreatesNothing) {
    storeRules({rule("com.example.chat")});
    openList();
    list->navigationItem().rightBarButtonItem()->userTap();
    stack.answerAppList(installedApps);
    stack.back();
    EXPECT_EQ(storedRules(), (Array{rule("com.example.chat")}));
    EXPECT_EQ(listTable().numberOfRowsInSection(0), 1);
}

TEST_F(ReplaceScreens, RowsShowIconNameAndHintAndOnlyDelete) {
    // The second app is not installed: its row has an empty title but must still have an icon and
    // the hint.
    storeRules({rule("com.example.news"), rule("com.example.gone")});
    openList();
    EXPECT_EQ(ScreenStack::rowTitles(listTable()), (std::vector<std::string>{"News", ""}));
    for (int row = 0; row < 2; ++row) {
        auto cell = ScreenStack::cell(listTable(), row);
        EXPECT_EQ(cell->reuseIdentifier(), "ReplaceTableCell");
        EXPECT_EQ(cell->style(), UITableViewCellStyle::Subtitle);
        EXPECT_NE(cell->imageView()->image(), nullptr);
        EXPECT_EQ(cell->detailTextLabel()->text(), "Tap to change");
        EXPECT_EQ(cell->detailTextLabel()->textColor(), UIColor::grayColor());
        EXPECT_TRUE(listTable().canEditRowAtIndexPath({0, row}));
        EXPECT_FALSE(listTable().canMoveRowAtIndexPath({0, row}));
        EXPECT_EQ(listTable().editingStyleForRowAtIndexPath({0, row}), UITableViewCellEditingStyle::Delete);
        EXPECT_FALSE(listTable().shouldIndentWhileEditingRowAtIndexPath({0, row}));
    }
    // The refusal is tried as a real move too, since answering that a row cannot move does not by
    // itself prove that a drag is turned down.
    EXPECT_FALSE(listTable().userMoveRow({0, 0}, {0, 1}));

    // An application that is no longer installed still opens, without a title.
    openEditor(1);
    // The editor's title is absent here, which is not the same as the empty text its row shows in
    // the list.
    EXPECT_EQ(editor()->title(), std::nullopt);
}

// Row 1 of mail, chat, news is chat; once row 0 is deleted, row 1 is news. An editor opened with a
// position from before the deletion would change the wrong rule.
TEST_F(ReplaceScreens, DeletingAnEarlierRuleShiftsThePositionsTheEditorOpens) {
    storeRules({rule("com.example.mail"), rule("com.example.chat"), rule("com.example.news")});
    openList();
    ASSERT_TRUE(listTable().userDeleteRow({0, 0}));
    EXPECT_EQ(storedRules(), (Array{rule("com.example.chat"), rule("com.example.news")}));

    openEditor(1);
    EXPECT_EQ(editor()->index(), 1);
    EXPECT_EQ(editor()->title(), "News");
    ASSERT_TRUE(editor()->replaceItem());
    EXPECT_EQ(editor()->replaceItem()->string("sectionID"), "com.example.news");
    // The row must not stay selected once its editor is open.
    EXPECT_EQ(listTable().indexPathForSelectedRow(), std::nullopt);

    stack.back();
    // The rows are deleted from the last to the first, so the second index still names a row after
    // the first deletion.
    ASSERT_TRUE(listTable().userDeleteRow({0, 1}));
    ASSERT_TRUE(listTable().userDeleteRow({0, 0}));
    // Deleting the last rule leaves an empty list under the key and does not remove the key.
    EXPECT_EQ(file(), (Dictionary{{"Enabled", Array{}}}));
}

TEST_F(ReplaceScreens, TheEditorSharesTheRulesWithTheList) {
    storeRules({rule("com.example.mail")});
    openList();
    openEditor(0);
    ASSERT_TRUE(editorTable().userSelectRow({0, 1}));
    ASSERT_TRUE(stack.alert()->userChooseAction("Regular expression"));
    // The very rule object of the list changed, without a reload.
    EXPECT_EQ(replacementfile::valueOf(replacementfile::rulesOf(list->data()).at(0), "method"), "regular");
    // The two top-level dictionaries are different objects, so the change seen through the list
    // comes from sharing the rule further down, not from sharing the whole file content.
    EXPECT_FALSE(editor()->_data()->isSameObject(list->data()));
    stack.back();
    // The list saves its own data when left. Without the shared rule, that save could put the old
    // method back over the editor's change.
    EXPECT_EQ(storedValue(0, "method"), "regular");
}

// The method is left at its default, which must be localised like a stored choice. The expected
// titles also fix the row numbers other tests use: 0 type, 1 method, 2 keyword, 3 app, 4 title, 5
// content.
TEST_F(ReplaceScreens, EditorShowsSixRowsWithLocalisedLabelsAndChoices) {
    storeRules({rule("com.example.mail", {{"type", "message"},
                                          {"keyword", "abc"},
                                          {"replaceSectionID", "com.example.chat"},
                                          {"replaceTitle", "T"},
                                          {"replaceMessage", "M"}})});
    openList();
    openEditor(0);
    EXPECT_EQ(editor()->title(), "Mail");
    EXPECT_EQ(editorTable().titleForHeaderInSection(0), "Replacement Setting");
    EXPECT_EQ(ScreenStack::rowTitles(editorTable()),
              (std::vector<std::string>{"Type : Message", "Compare method : Contains", "Keyword : abc",
                                        "Replace app with : com.example.chat", "Replace title with : T",
                                        "Replace content with : M"}));
    for (int row = 0; row < 6; ++row) {
        // Unlike the list's rows, the editor's rows are fixed: they can be neither deleted nor
        // moved.
        EXPECT_EQ(ScreenStack::cell(editorTable(), row)->detailTextLabel()->text(), "Tap to change");
        EXPECT_FALSE(editorTable().canEditRowAtIndexPath({0, row}));
        EXPECT_FALSE(editorTable().canMoveRowAtIndexPath({0, row}));
        EXPECT_EQ(editorTable().editingStyleForRowAtIndexPath({0, row}), UITableViewCellEditingStyle::None);
    }
}

TEST_F(ReplaceScreens, SheetsStoreThePlainWordAndShowItLocalised) {
    storeRules({rule("com.example.mail")});
    openList();
    openEditor(0);
    ASSERT_TRUE(editorTable().userSelectRow({0, 0}));
    ASSERT_NE(stack.alert(), nullptr);
    EXPECT_EQ(stack.alert()->preferredStyle(), UIAlertControllerStyle::ActionSheet);
    EXPECT_EQ(stack.alert()->title(), "Type");
    EXPECT_EQ(stack.actionTitles(), (std::vector<std::string>{"Title", "Subtitle", "Message", "Cancel"}));
    // The row is deselected while its sheet is still showing, before a choice is made.
    EXPECT_EQ(editorTable().indexPathForSelectedRow(), std::nullopt);
    ASSERT_TRUE(stack.alert()->userChooseAction("Subtitle"));
    // The choice reaches the file at once; the editor does not have to be left first.
    EXPECT_EQ(storedValue(0, "type"), "subtitle");
    EXPECT_EQ(ScreenStack::cell(editorTable(), 0)->textLabel()->text(), "Type : Subtitle");
    // The file is untouched between the two languages, so the stored "subtitle" has to be
    // translated when it is shown. The reload is needed because a cell keeps the text it was built
    // with.
    foundation::Bundle::setPreferredLanguage("zh-Hans");
    editorTable().reloadData();
    EXPECT_EQ(ScreenStack::cell(editorTable(), 0)->textLabel()->text(), "类型 : 副标题");
    // The language is set on the class, not on this screen, so it has to be put back: the titles
    // expected below are English.
    foundation::Bundle::setPreferredLanguage("en");

    ASSERT_TRUE(editorTable().userSelectRow({0, 1}));
    EXPECT_EQ(stack.alert()->title(), "Compare method");
    EXPECT_EQ(stack.actionTitles(), (std::vector<std::string>{"Contains", "Regular expression", "Cancel"}));
    ASSERT_TRUE(stack.alert()->userChooseAction("Regular expression"));
    EXPECT_EQ(storedValue(0, "method"), "regular");
}

// The three text rows: their alert, prefilled and focused, stores the text as typed.
struct TextRow {
    // The row in the editor's table, where the key below names the rule value that this row edits.
    int row;
    const char* key;
    const char* alertTitle;
};
// googletest finds this by argument lookup and prints the key for a failing case; without it the
// struct would be shown as raw bytes.
void PrintTo(const TextRow& shape, std::ostream* out) {
    *out << shape.key;
}

// The parameter interface is added alone because the fixture already derives from testing::Test;
// TestWithParam would bring in that base a second time.
class ReplaceTextRows : public ReplaceScreens, public testing::WithParamInterface<TextRow> {};

TEST_P(ReplaceTextRows, StoreTheTextAsTypedAndEmptyAsEmpty) {
    const TextRow& text = GetParam();
    // The default of these values is empty, so a text is stored first to make the prefilled field
    // distinguishable from an unfilled one.
    storeRules({rule("com.example.mail", {{text.key, "before"}})});
    openList();
    openEditor(0);
    ASSERT_TRUE(editorTable().userSelectRow({0, text.row}));
    ASSERT_NE(stack.alert(), nullptr);
    EXPECT_EQ(stack.alert()->preferredStyle(), UIAlertControllerStyle::Alert);
    EXPECT_EQ(stack.alert()->title(), text.alertTitle);
    // The message is empty at first, and stays free for the reason of a refusal.
    EXPECT_EQ(stack.alert()->message(), "");
    ASSERT_EQ(stack.alert()->textFields().size(), 1u);
    EXPECT_EQ(stack.alert()->textFields()[0]->text(), "before");
    EXPECT_TRUE(stack.alert()->textFields()[0]->isFirstResponder());
    EXPECT_EQ(stack.actionTitles(), (std::vector<std::string>{"Confirm", "Cancel"}));
    EXPECT_EQ(stack.actionStyles(),
              (std::vector<UIAlertActionStyle>{UIAlertActionStyle::Destructive, UIAlertActionStyle::Cancel}));

    // The blanks at both ends must survive, since a keyword may need them to match; trimming would
    // change the rule.
    stack.enterText("  two words  ", "Confirm");
    EXPECT_EQ(storedValue(0, text.key), "  two words  ");
    ASSERT_TRUE(editorTable().userSelectRow({0, text.row}));
    stack.enterText("", "Confirm");
    EXPECT_EQ(storedValue(0, text.key), "");
    // Seven values are still there, so clearing a text stores an empty string and does not drop
    // the key from the rule.
    EXPECT_EQ(storedRules().at(0).asDictionary()->size(), 7u);
}

// A text the file could not store as XML is refused at the alert, which comes back with
// the text and says why; the editor's other edits keep reaching the file.
TEST_P(ReplaceTextRows, RefuseATextTheFileCannotStoreAndKeepSavingTheRest) {
    const TextRow& text = GetParam();
    storeRules({rule("com.example.mail", {{text.key, "before"}})});
    openList();
    openEditor(0);
    ASSERT_TRUE(editorTable().userSelectRow({0, text.row}));
    // A control character such as 0x01 is not allowed in XML 1.0. The literal is split because a
    // hex escape takes in all hex digits that follow: "\x01b" would be the single character 0x1b.
    stack.enterText("a\x01"
                    "b",
                    "Confirm");
    // Confirm closed the first alert, so an alert found now is the one that came back with the
    // refusal.
    ASSERT_NE(stack.alert(), nullptr) << "no refusal";
    EXPECT_EQ(stack.alert()->title(), text.alertTitle);
    EXPECT_EQ(stack.alert()->message(), ScreenStack::unstorableTextMessage);
    EXPECT_EQ(stack.alert()->textFields().at(0)->text(), "a\x01"
                                                         "b");
    ASSERT_TRUE(stack.alert()->userChooseAction("Cancel"));
    EXPECT_EQ(storedValue(0, text.key), "before");

    // A valid edit of another value follows, because a refused text left in the shared rule would
    // make this later save fail too.
    ASSERT_TRUE(editorTable().userSelectRow({0, 0}));
    ASSERT_TRUE(stack.alert()->userChooseAction("Subtitle"));
    stack.back();
    const nlohmann::json file = stack.readWithPlistlib(replacementfile::path);
    EXPECT_EQ(file["Enabled"][0]["type"], "subtitle");
    EXPECT_EQ(file["Enabled"][0][text.key], "before");
}

// Row 3 is left out because it opens the app picker instead of an alert with a text field.
INSTANTIATE_TEST_SUITE_P(Editor, ReplaceTextRows,
                         testing::Values(TextRow{2, "keyword", "Edit Keyword"},
                                         TextRow{4, "replaceTitle", "Edit Title"},
                                         TextRow{5, "replaceMessage", "Edit Notification Content"}),
                         [](const testing::TestParamInfo<TextRow>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ within the suite; the keys meet both conditions.
                             return std::string(info.param.key);
                         });

TEST_F(ReplaceScreens, CancellingAnySheetOrAlertChangesNothing) {
    const Dictionary stored = rule("com.example.mail", {{"keyword", "k"}});
    storeRules({stored});
    openList();
    openEditor(0);
    const auto fileBefore = file();
    // Row 3 is missing since the picker has no Cancel action; leaving it without a choice is
    // checked in the next test.
    for (int row : {0, 1, 2, 4, 5}) {
        ASSERT_TRUE(editorTable().userSelectRow({0, row}));
        // Rows 0 and 1 show sheets without a text field. In the others something is typed first,
        // so that Cancel has a change to throw away.
        if (!stack.alert()->textFields().empty())
            stack.alert()->textFields()[0]->userSetText("typed");
        ASSERT_TRUE(stack.alert()->userChooseAction("Cancel"));
        EXPECT_EQ(stack.alert(), nullptr);
    }
    // Both the rule in memory and the file are compared, because an edit kept in memory alone
    // would be written by the next save.
    EXPECT_EQ(*editor()->replaceItem(), stored);
    EXPECT_EQ(file(), fileBefore);
}

TEST_F(ReplaceScreens, ThePickedReplacementAppStoresItsIdentifierAndShowsIt) {
    storeRules({rule("com.example.mail")});
    openList();
    openEditor(0);
    // Kept before the picker covers the editor, since editor() gives null while the picker is on
    // top. It then proves that the same editor comes back.
    auto opened = editor();
    ASSERT_TRUE(editorTable().userSelectRow({0, 3}));
    pickInPicker("com.example.chat");
    EXPECT_EQ(stack.top(), opened);
    EXPECT_EQ(storedValue(0, "replaceSectionID"), "com.example.chat");
    EXPECT_EQ(ScreenStack::cell(editorTable(), 3)->textLabel()->text(),
              "Replace app with : com.example.chat");

    // Back from the picker without a choice changes nothing.
    ASSERT_TRUE(editorTable().userSelectRow({0, 3}));
    // The app list is never answered this time, so leaving a picker that is still waiting is
    // covered as well.
    stack.back();
    EXPECT_EQ(storedValue(0, "replaceSectionID"), "com.example.chat");
    stack.back();
    EXPECT_EQ(replacementfile::valueOf(replacementfile::rulesOf(list->data()).at(0), "replaceSectionID"),
              "com.example.chat");
}

TEST_F(ReplaceScreens, TheListAcceptsOnlyAnswersOfMoreThanOneApp) {
    storeRules({rule("com.example.mail")});
    // Opened by hand, because openList would answer with all three apps straight away.
    list = VLMReplaceTableController::make();
    stack.open(list);
    // The answer does name the rule's app, so the blank title shows that the whole answer was
    // ignored and not that the app was unknown.
    stack.answerAppList({{"com.example.mail", "Mail"}});
    EXPECT_EQ(ScreenStack::rowTitles(listTable()), std::vector<std::string>{""});
    stack.answerAppList(installedApps);
    EXPECT_EQ(ScreenStack::rowTitles(listTable()), std::vector<std::string>{"Mail"});
}

// Files of other shapes: other keys kept, wrong types treated as absent, never a crash.
struct FileCase {
    const char* name;
    Dictionary stored;
    // Counts each entry of the list, including those that are not dictionaries.
    int rowsShown;
    Dictionary storedAfterLeaving;
};
void PrintTo(const FileCase& shape, std::ostream* out) {
    *out << shape.name;
}

class ReplaceFileShapes : public ReplaceScreens, public testing::WithParamInterface<FileCase> {};

TEST_P(ReplaceFileShapes, AreLoadedAndSavedSoundly) {
    const FileCase& shape = GetParam();
    // Written directly, as storeRules would put a proper list under "Enabled" and so hide the
    // shapes under test.
    stack.writeFile(replacementfile::path, shape.stored);
    openList();
    EXPECT_EQ(listTable().numberOfRowsInSection(0), shape.rowsShown);
    // Nothing is written before the screen is left.
    EXPECT_EQ(file(), shape.stored);
    stack.back();
    EXPECT_EQ(file(), shape.storedAfterLeaving);
}

// A wrong type counts as absent for the list as a whole, but not for an entry in it. The text
// "a.b" under "Enabled" gives 0 rows and is replaced by an empty list; "a.b" inside the list takes
// one of 2 rows and is saved unchanged.
INSTANTIATE_TEST_SUITE_P(Files, ReplaceFileShapes,
                         testing::Values(FileCase{"OtherKeysBesideEnabled",
                                                  {{"Enabled", Array{rule("a.b")}}, {"owner", "extension"}},
                                                  1,
                                                  {{"Enabled", Array{rule("a.b")}}, {"owner", "extension"}}},
                                         FileCase{"NoEnabledKeepsOtherKeys",
                                                  {{"owner", "extension"}},
                                                  0,
                                                  {{"Enabled", Array{}}, {"owner", "extension"}}},
                                         FileCase{"EnabledNotAList",
                                                  {{"Enabled", "a.b"}, {"owner", "extension"}},
                                                  0,
                                                  {{"Enabled", Array{}}, {"owner", "extension"}}},
                                         FileCase{"RuleNotADictionary",
                                                  {{"Enabled", Array{"a.b", rule("c.d")}}},
                                                  2,
                                                  {{"Enabled", Array{"a.b", rule("c.d")}}}}),
                         [](const testing::TestParamInfo<FileCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ReplaceScreens, ARuleThatIsNotADictionaryIsABlankRowThatOpensAndDeletes) {
    storeRules({"a.b", rule("com.example.mail", {{"type", 5}})});
    openList();
    EXPECT_EQ(ScreenStack::rowTitles(listTable()), (std::vector<std::string>{"", "Mail"}));

    openEditor(0);
    EXPECT_FALSE(editor()->replaceItem());
    // The sheet still opens, but there is no rule dictionary to hold the choice, so the entry must
    // remain the plain text.
    ASSERT_TRUE(editorTable().userSelectRow({0, 0}));
    ASSERT_TRUE(stack.alert()->userChooseAction("Subtitle"));
    stack.back();
    EXPECT_EQ(storedRules().at(0), "a.b");

    // A value of the wrong type shows as empty and is replaced by a choice.
    openEditor(1);
    EXPECT_EQ(ScreenStack::cell(editorTable(), 0)->textLabel()->text(), "Type : ");
    ASSERT_TRUE(editorTable().userSelectRow({0, 0}));
    ASSERT_TRUE(stack.alert()->userChooseAction("Message"));
    EXPECT_EQ(storedValue(1, "type"), "message");
    stack.back();

    // Deletion goes by position and needs no rule dictionary, so the blank row can be removed
    // while the rule after it keeps its new type.
    ASSERT_TRUE(listTable().userDeleteRow({0, 0}));
    EXPECT_EQ(storedRules(), (Array{rule("com.example.mail", {{"type", "message"}})}));
}

} // namespace
