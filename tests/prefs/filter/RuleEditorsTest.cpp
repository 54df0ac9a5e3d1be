// The condition list editor and the condition item editor, opened from the filter list
// as a person opens them: the rows they draw, the sheets and the keyword dialog, and
// what reaches the file.

#include "tests/prefs/filter/FilterScreens.h"

namespace {

using foundation::Array;
using foundation::Dictionary;
using prefs::testsupport::FilterScreens;
using prefs::testsupport::ScreenStack;
using Names = std::vector<std::string>;

// The openers, the screen stack and the file helpers used below come from FilterScreens. Tests act
// on rows and sheets by position and then read the file back, so a change counts only once it has
// been stored.
class RuleEditors : public FilterScreens {
protected:
    // Opens the condition list editor of the only rule, which has the given keys.
    std::shared_ptr<VLMEditTableController> openSingleRule(const Dictionary& only) {
        // The file has to hold the rule before the list opens, because the list is what the editor
        // is opened from.
        writeMain({{"Enabled", Array{only}}, {"enable", true}});
        openFilterList();
        // These answers supply the display names: the rule stores com.example.mail, and the
        // editor's title is later expected to be "Mail".
        stack.answerAppList({{"com.example.mail", "Mail"}, {"com.example.notes", "Notes"}});
        return openRule(0, 0);
    }
    // Usable only while the first entry of "Enabled" is a dictionary, since the result is
    // dereferenced without a check. Tests that store another shape compare stored("Enabled")
    // directly.
    Dictionary storedRule() const { return *stored("Enabled")[0].asDictionary(); }
    // A missing "items" key and one that is not an array both read as an empty array here, so this
    // helper cannot tell those cases from a stored empty list.
    Array storedItems() const { return storedRule().array("items").value_or(Array()); }

    // The items differ in type and method, so a mix-up between them shows. The spaces around the
    // second keyword would reveal any trimming on the way to the screen or the file.
    const Array twoItems{item("title", "regular", "abc"), item("message", "contains", " spaced ")};
};

// Row numbers throughout these tests follow from this order: three fields at rows 0 to 2, then the
// items, then "New". With two items the items sit at rows 3 and 4 and "New" at row 5.
TEST_F(RuleEditors, TheConditionListShowsTheFieldsTheItemsAndNew) {
    auto editor = openSingleRule(rule("com.example.mail", twoItems));
    UITableView& table = *editor->tableView();
    EXPECT_EQ(editor->title(), "Mail");
    EXPECT_EQ(table.titleForHeaderInSection(0), "Condition Setting");
    // An item's title joins the type label, the method label and the raw keyword with single
    // spaces. The keyword " spaced " therefore gives two spaces after "Contains" and one at the
    // end.
    EXPECT_EQ(ScreenStack::rowTitles(table),
              (Names{"Mode : Blacklist", "Condition : Any (or)", "Action : Save to Velmo app",
                     "Title Regular expression abc", "Message Contains  spaced ", "New"}));
    EXPECT_EQ(ScreenStack::cell(table, 0)->detailTextLabel()->text(), "Tap to change");
    EXPECT_EQ(ScreenStack::cell(table, 3)->detailTextLabel()->text(), "");
    // The tint sets "New" apart as something to press; an item row keeps the ordinary text colour.
    EXPECT_FALSE(ScreenStack::cell(table, 4)->textColorFollowsTintColor());
    EXPECT_TRUE(ScreenStack::cell(table, 5)->textColorFollowsTintColor());

    // Only the two item rows can be deleted. The fields are fixed parts of a rule, and "New"
    // stands for no stored item.
    const std::vector<UITableViewCellEditingStyle> styles{
        UITableViewCellEditingStyle::None,   UITableViewCellEditingStyle::None,
        UITableViewCellEditingStyle::None,   UITableViewCellEditingStyle::Delete,
        UITableViewCellEditingStyle::Delete, UITableViewCellEditingStyle::None};
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(table.editingStyleForRowAtIndexPath({0, row}), styles[static_cast<std::size_t>(row)])
            << row;
        EXPECT_FALSE(table.canMoveRowAtIndexPath({0, row})) << row;
        EXPECT_FALSE(table.shouldIndentWhileEditingRowAtIndexPath({0, row})) << row;
    }
    // Rows 3 and 4 are both items, so even a move that stays within the items is refused.
    EXPECT_FALSE(table.userMoveRow({0, 3}, {0, 4}));
}

// A table row maps to an item by subtracting the three field rows: deleting row 4 removes item 1
// and leaves item 0.
TEST_F(RuleEditors, DeletingAnItemRowRemovesThatItemFromTheFile) {
    auto editor = openSingleRule(rule("com.example.mail", twoItems));
    ASSERT_TRUE(editor->tableView()->userDeleteRow({0, 4}));
    EXPECT_EQ(storedItems(), Array{item("title", "regular", "abc")});
    EXPECT_FALSE(editor->tableView()->userDeleteRow({0, 0})) << "field rows have no delete control";
    // Three fields, the one remaining item and "New" make five, so the refused deletion of row 0
    // removed nothing from the table.
    EXPECT_EQ(editor->tableView()->numberOfRowsInSection(0), 5);
}

// The sheets show translated labels, while the file gets the untranslated value: "All (and)" is
// stored as "and".
TEST_F(RuleEditors, SheetsOfferTheStoredValuesByLabelAndStoreThePlainValue) {
    struct Case {
        int row;
        const char* title;
        Names actions;
        const char* chosen;
        const char* key;
        const char* stored;
    };
    // The cases run in turn on one open editor. They don't disturb one another, because each
    // writes a different key. The first test shows the same rule helper giving Blacklist, Any (or)
    // and Save to Velmo app, so each choice here is a real change and not a value that was there
    // already.
    const std::vector<Case> cases{
        {0, "Mode", {"Whitelist", "Blacklist", "Cancel"}, "Whitelist", "mode", "whitelist"},
        {1, "Condition", {"Any (or)", "All (and)", "Cancel"}, "All (and)", "condition", "and"},
        {2,
         "Action",
         {"Save to Velmo app", "Show on display, no sound", "Show off display, no sound",
          "Show off display, with sound", "Block", "Cancel"},
         "Block",
         "action",
         "block"},
    };
    auto editor = openSingleRule(rule("com.example.mail"));
    for (const Case& test : cases) {
        ASSERT_TRUE(editor->tableView()->userSelectRow({0, test.row}));
        ASSERT_NE(stack.alert(), nullptr);
        EXPECT_EQ(stack.alert()->title(), test.title);
        EXPECT_EQ(stack.alert()->message(), std::nullopt);
        EXPECT_EQ(stack.alert()->preferredStyle(), UIAlertControllerStyle::ActionSheet);
        EXPECT_EQ(stack.actionTitles(), test.actions);
        EXPECT_EQ(stack.actionStyles().back(), UIAlertActionStyle::Cancel);
        // The selection is gone while the sheet is still up, so the row is not left highlighted
        // whichever action ends the sheet.
        EXPECT_EQ(editor->tableView()->indexPathForSelectedRow(), std::nullopt);
        EXPECT_TRUE(stack.alert()->userChooseAction(test.chosen));
        EXPECT_EQ(storedRule().string(test.key), test.stored) << test.key;
    }
    // The row is redrawn from the new value without the editor being reopened.
    EXPECT_EQ(ScreenStack::rowTitles(*editor->tableView())[2], "Action : Block");
}

// The default action exists on screen only. Writing it to the file merely because it was shown
// would add a key to a rule nobody had changed in that respect.
TEST_F(RuleEditors, ARuleWithoutActionShowsTheDefaultAndGetsTheKeyOnlyWhenOneIsPicked) {
    Dictionary withoutAction = rule("com.example.mail");
    withoutAction.remove("action");
    auto editor = openSingleRule(withoutAction);
    EXPECT_EQ(ScreenStack::rowTitles(*editor->tableView())[2], "Action : Save to Velmo app");
    choose(*editor->tableView(), 0, "Whitelist");
    // Changing another field and closing the editor are two moments at which the displayed default
    // could slip into the file, so the key is looked for after both.
    stack.back();
    EXPECT_FALSE(storedRule().contains("action"));
    EXPECT_EQ(storedRule().string("mode"), "whitelist");

    // Opened again from the list, the rule now gets an explicit choice, and that does create the
    // key.
    editor = openRule(0, 0);
    choose(*editor->tableView(), 2, "Block");
    EXPECT_EQ(storedRule().string("action"), "block");
}

TEST_F(RuleEditors, CancelInASheetOrTheKeywordDialogChangesNothing) {
    auto editor = openSingleRule(rule("com.example.mail", twoItems));
    // Taken after the screens have opened, so the comparison covers only what the cancelled
    // sheets, the cancelled dialog and the closing of the editors do.
    const Dictionary before = mainFile();
    choose(*editor->tableView(), 1, "Cancel");
    auto itemEditor = openItem(*editor, 3);
    choose(*itemEditor->tableView(), 0, "Cancel");
    ASSERT_TRUE(itemEditor->tableView()->userSelectRow({0, 2}));
    // Text is typed before Cancel, so the dialog has something to discard.
    stack.enterText("changed", "Cancel");
    // One step leaves the item editor and the next leaves the condition list; a write made on
    // closing either would show in the comparison.
    stack.back();
    stack.back();
    EXPECT_EQ(mainFile(), before);
}

// Opening "New" is enough to create an item; nothing has to be edited first. With an unusable
// "items" value, a fresh list takes its place.
TEST_F(RuleEditors, NewAndStraightBackKeepsADefaultItemAlsoForARuleWithoutItems) {
    for (bool withItems : {true, false}) {
        Dictionary opened = rule("com.example.mail", twoItems);
        // A string where a list belongs stands in for a rule without items.
        if (!withItems)
            opened.set("items", "not a list");
        auto editor = openSingleRule(opened);
        // "New" is the last row, so its index is the count less one: 6 - 1 = 5 with two items, 4 -
        // 1 = 3 with none.
        const int newRow = editor->tableView()->numberOfRowsInSection(0) - 1;
        openItem(*editor, newRow);
        stack.back();

        // The expected list starts from a copy, so the append leaves twoItems as the second round
        // needs it.
        Array expected = withItems ? twoItems.deepCopy() : Array();
        expected.append(item("message", "contains", ""));
        EXPECT_EQ(storedItems(), expected) << withItems;
        // The new item takes the row where "New" stood, which is why the same index is read again.
        // Its empty keyword leaves the trailing space.
        EXPECT_EQ(ScreenStack::rowTitles(*editor->tableView()).at(static_cast<std::size_t>(newRow)),
                  "Message Contains ")
            << "the editor shows the new item on return";
        stack.back();
        stack.back(); // the list saves as it closes, before the next case writes the file
    }
}

// Each choice reaches the file at once: the stored item is compared while the item editor is still
// open.
TEST_F(RuleEditors, TheItemEditorStoresTypeMethodAndTheKeywordExactlyAsTyped) {
    auto editor = openSingleRule(rule("com.example.mail", twoItems));
    auto itemEditor = openItem(*editor, 3);
    UITableView& table = *itemEditor->tableView();
    EXPECT_EQ(itemEditor->title(), "Mail");
    EXPECT_EQ(table.titleForHeaderInSection(0), "Item Setting");
    EXPECT_EQ(ScreenStack::rowTitles(table),
              (Names{"Type : Title", "Compare method : Regular expression", "Keyword : abc"}));
    for (int row = 0; row < 3; ++row) {
        EXPECT_FALSE(table.canEditRowAtIndexPath({0, row}));
        EXPECT_EQ(table.editingStyleForRowAtIndexPath({0, row}), UITableViewCellEditingStyle::None);
    }

    choose(table, 0, "Subtitle");
    choose(table, 1, "Contains");
    ASSERT_TRUE(table.userSelectRow({0, 2}));
    EXPECT_EQ(stack.alert()->title(), "Edit Keyword");
    // The dialog has an empty message, whereas the sheets of the condition list have none at all.
    EXPECT_EQ(stack.alert()->message(), "");
    EXPECT_EQ(stack.actionTitles(), (Names{"Confirm", "Cancel"}));
    EXPECT_EQ(stack.actionStyles(),
              (std::vector{UIAlertActionStyle::Destructive, UIAlertActionStyle::Cancel}));
    ASSERT_EQ(stack.alert()->textFields().size(), 1u);
    // The field starts with the stored keyword and has the focus, so a person edits the old text
    // instead of typing it anew.
    EXPECT_EQ(stack.alert()->textFields()[0]->text(), "abc");
    EXPECT_TRUE(stack.alert()->textFields()[0]->isFirstResponder());
    // Outer spaces and an unclosed bracket must survive: the keyword is neither trimmed nor
    // required to be a well-formed pattern.
    stack.enterText("  ([unclosed ", "Confirm");
    EXPECT_EQ(storedItems()[0], item("subtitle", "contains", "  ([unclosed "));

    ASSERT_TRUE(table.userSelectRow({0, 2}));
    // An empty keyword is a valid entry and replaces the old one; it is not treated like Cancel.
    stack.enterText("", "Confirm");
    EXPECT_EQ(storedItems()[0], item("subtitle", "contains", ""));

    stack.back();
    // The condition list was open underneath all along and has to pick up the changed item on
    // return.
    EXPECT_EQ(ScreenStack::rowTitles(*editor->tableView())[3], "Subtitle Contains ");
}

// A keyword the file could not store as XML is refused at the alert, which comes back
// with the text and says why; the rest of the screen's edits keep reaching the file.
TEST_F(RuleEditors, AKeywordTheFileCannotStoreIsRefusedAtTheAlert) {
    auto editor = openSingleRule(rule("com.example.mail", twoItems));
    auto itemEditor = openItem(*editor, 3);
    UITableView& table = *itemEditor->tableView();
    // The three texts hold a control character, the noncharacter U+FFFE and a NUL, none of which
    // XML 1.0 allows. The first literal is split because "\x01b" would be read as the single
    // escape 0x1B. The last needs its length of 4, or the string would end before the NUL.
    for (std::string unstorable : {std::string("a\x01"
                                               "b"),
                                   std::string("a\xEF\xBF\xBE"), std::string("nul\0", 4)}) {
        SCOPED_TRACE(unstorable);
        ASSERT_TRUE(table.userSelectRow({0, 2}));
        stack.enterText(unstorable, "Confirm");
        ASSERT_NE(stack.alert(), nullptr) << "no refusal";
        EXPECT_EQ(stack.alert()->title(), "Edit Keyword");
        EXPECT_EQ(stack.alert()->message(), ScreenStack::unstorableTextMessage);
        EXPECT_EQ(stack.alert()->textFields().at(0)->text(), unstorable);
        EXPECT_EQ(stack.actionTitles(), (Names{"Confirm", "Cancel"}));
        // Confirming it unchanged is refused again; Cancel leaves everything as it was.
        ASSERT_TRUE(stack.alert()->userChooseAction("Confirm"));
        ASSERT_NE(stack.alert(), nullptr);
        ASSERT_TRUE(stack.alert()->userChooseAction("Cancel"));
        EXPECT_EQ(stack.alert(), nullptr);
        // The row still shows the old keyword, so the refused text did not reach the screen's own
        // state either.
        EXPECT_EQ(ScreenStack::rowTitles(table)[2], "Keyword : abc");
    }

    choose(table, 0, "Subtitle");
    ASSERT_TRUE(table.userSelectRow({0, 2}));
    stack.enterText("a\x01"
                    "b",
                    "Confirm");
    // The refused alert is already back on screen, so the corrected text goes straight into it
    // without selecting the row again.
    stack.enterText("ab", "Confirm");
    EXPECT_EQ(stack.alert(), nullptr);
    stack.back();
    stack.back();
    // plistlib is Python's own property list reader, so this shows that the finished file can be
    // read by something other than the code that wrote it.
    const nlohmann::json file = stack.readWithPlistlib(FilterRuleStore::mainFilePath);
    EXPECT_EQ(file["Enabled"][0]["items"][0],
              (nlohmann::json{{"type", "subtitle"}, {"method", "regular"}, {"keyword", "ab"}}));
    // The item nobody touched comes through the same save with its spaces intact.
    EXPECT_EQ(file["Enabled"][0]["items"][1]["keyword"], " spaced ");
}

// Labels come from a lookup that falls back to the stored text, so an unknown mode, type or method
// stays visible instead of turning blank.
TEST_F(RuleEditors, StoredValuesWithoutATranslationShowAsThemselves) {
    Dictionary odd = rule("com.example.mail", Array{item("body", "fuzzy", "k")});
    odd.set("mode", "greylist");
    auto editor = openSingleRule(odd);
    EXPECT_EQ(ScreenStack::rowTitles(*editor->tableView())[0], "Mode : greylist");
    EXPECT_EQ(ScreenStack::rowTitles(*editor->tableView())[3], "body fuzzy k");
    stack.back();
    EXPECT_EQ(storedRule(), odd) << "an unknown value is carried through";
}

TEST_F(RuleEditors, WithoutARuleTheFieldsAreBlankAndNothingIsStored) {
    // The entry has a mode and no other key. It is not treated as a rule: the mode row below stays
    // blank even though "whitelist" is stored.
    writeMain({{"Enabled", Array{Dictionary{{"mode", "whitelist"}}}}});
    openFilterList();
    auto editor = openRule(0, 0);
    EXPECT_EQ(ScreenStack::rowTitles(*editor->tableView()),
              (Names{"Mode : ", "Condition : ", "Action : Save to Velmo app", "New"}));
    choose(*editor->tableView(), 0, "Blacklist");
    // With no items, row 3 is "New", so this also tries to add an item where there is no rule to
    // hold it.
    auto itemEditor = openItem(*editor, 3);
    choose(*itemEditor->tableView(), 0, "Title");
    EXPECT_EQ(ScreenStack::rowTitles(*itemEditor->tableView())[0], "Type : Title") << "shown, stored nowhere";
    stack.back();
    stack.back();
    // Neither the chosen mode nor the new item was written, and the entry itself was kept as it
    // was.
    EXPECT_EQ(stored("Enabled"), (Array{Dictionary{{"mode", "whitelist"}}}));
}

// Items are addressed by position, so a foreign entry keeps its row and its neighbours keep
// theirs.
TEST_F(RuleEditors, AnItemThatIsNotADictionaryOpensBlankAndStaysAsItWas) {
    auto editor = openSingleRule(rule("com.example.mail", Array{"odd", item("title", "contains", "x")}));
    EXPECT_EQ(ScreenStack::rowTitles(*editor->tableView())[3], "");
    auto itemEditor = openItem(*editor, 3);
    // The choice has no dictionary to go into and must not replace the string with one.
    choose(*itemEditor->tableView(), 0, "Title");
    stack.back();
    EXPECT_EQ(storedItems(), (Array{"odd", item("title", "contains", "x")}));
    // The entry can't be edited, but it can still be deleted: row 3 less three fields is item 0.
    ASSERT_TRUE(editor->tableView()->userDeleteRow({0, 3}));
    EXPECT_EQ(storedItems(), (Array{item("title", "contains", "x")}));
}

} // namespace
