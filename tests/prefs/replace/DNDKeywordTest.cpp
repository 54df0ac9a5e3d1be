/*
 * Drives the keyword list screen as a user would, by tapping, deleting and moving rows and
 * answering alerts, then compares the rows shown, the screen's data and the file on the device.
 * Adding and moving write the file at once, while a deletion stays in memory until the next store
 * or until the screen is left. The file is therefore prepared before open, and it matters whether
 * a check stands before or after stack.back().
 */
#include "platform/foundation/FileSystem.h"
#include "prefs/dnd/KeywordFile.h"
#include "prefs/dnd/VMLDNDKeywordController.h"
#include "tests/prefs/ScreenStack.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using foundation::Array;
using foundation::Dictionary;
using prefs::testsupport::ScreenStack;

// Holds the screen under test and the stack it is opened on. A test puts its file in place first,
// since open shows what is stored at that moment.
class DNDKeywordScreen : public testing::Test {
protected:
    // Opens the keyword list from the pane.
    void open() {
        screen = std::make_shared<VMLDNDKeywordController>();
        stack.open(screen);
    }
    UITableView& table() { return *screen->tableView(); }
    std::vector<std::string> rows() { return ScreenStack::rowTitles(table()); }
    // The New row comes after the keywords, so its index equals their number: two keywords make
    // three rows, and New is row 2.
    int newRow() { return table().numberOfRowsInSection(0) - 1; }

    // Goes through the alert like a user, so a refused text leaves an alert open that the test has
    // to answer.
    void add(const std::string& keyword) {
        ASSERT_TRUE(table().userSelectRow({0, newRow()}));
        stack.enterText(keyword, "OK");
    }

    // Writes the whole file: whatever it held before is gone, apart from what the caller passes in
    // others.
    void storeKeywords(const Array& keywords, Dictionary others = {}) {
        others.set(keywordfile::keywordsKey, keywords);
        stack.writeFile(keywordfile::path, others);
    }
    Dictionary file() { return stack.readFile(keywordfile::path).dictionary; }
    // A file without a usable list reads as an empty one here; tests that care about the
    // difference compare file() instead.
    Array storedKeywords() { return file().array(keywordfile::keywordsKey).value_or(Array{}); }

    ScreenStack stack;
    std::shared_ptr<VMLDNDKeywordController> screen;
};

TEST_F(DNDKeywordScreen, WithoutAFileShowsOnlyTheNewRowAndTheFirstAddCreatesTheFile) {
    open();
    EXPECT_EQ(screen->title(), "Keywords");
    EXPECT_EQ(table().titleForHeaderInSection(0), "Keyword List");
    EXPECT_EQ(rows(), std::vector<std::string>{"New"});
    auto newCell = ScreenStack::cell(table(), 0);
    EXPECT_TRUE(newCell->textColorFollowsTintColor());
    // The New row is no keyword, so it can be neither deleted nor moved.
    EXPECT_FALSE(table().canEditRowAtIndexPath({0, 0}));
    EXPECT_FALSE(table().canMoveRowAtIndexPath({0, 0}));
    EXPECT_EQ(table().editingStyleForRowAtIndexPath({0, 0}), UITableViewCellEditingStyle::None);
    // Opening the screen must not create a file; the first store does.
    EXPECT_FALSE(stack.readFile(keywordfile::path).hasDictionary());

    add("urgent");
    EXPECT_EQ(file(), (Dictionary{{"dndkeywords", Array{"urgent"}}}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"urgent", "New"}));
    // A reused cell follows the row it shows now.
    EXPECT_FALSE(ScreenStack::cell(table(), 0)->textColorFollowsTintColor());
    EXPECT_TRUE(table().canMoveRowAtIndexPath({0, 0}));
    // Row 0 was New a moment ago and is a keyword now, so its answers must come from the current
    // data and not from the index alone.
    EXPECT_EQ(table().editingStyleForRowAtIndexPath({0, 0}), UITableViewCellEditingStyle::Delete);
    EXPECT_FALSE(table().shouldIndentWhileEditingRowAtIndexPath({0, 0}));
}

TEST_F(DNDKeywordScreen, TheAddAlertTakesTextAsTypedAndIgnoresOnlyAnEmptyText) {
    open();
    ASSERT_TRUE(table().userSelectRow({0, newRow()}));
    ASSERT_NE(stack.alert(), nullptr);
    EXPECT_EQ(stack.alert()->title(), "Add a Penetrating Keyword");
    EXPECT_EQ(stack.alert()->message(), "");
    EXPECT_EQ(stack.alert()->textFields().at(0)->text(), "");
    EXPECT_EQ(stack.actionTitles(), (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(stack.actionStyles(),
              (std::vector<UIAlertActionStyle>{UIAlertActionStyle::Destructive, UIAlertActionStyle::Cancel}));
    // The selection is already cleared while the alert is up, so no row stays highlighted behind
    // it.
    EXPECT_EQ(table().indexPathForSelectedRow(), std::nullopt);
    stack.enterText("", "OK");
    // An empty text does not merely leave the list as it was, it causes no write at all.
    EXPECT_EQ(stack.writesOf(keywordfile::path), 0u);

    // Repeated keywords and ones made of spaces are both kept, as nothing is trimmed or merged.
    add("urgent");
    add("urgent");
    add("   ");
    ASSERT_TRUE(table().userSelectRow({0, newRow()}));
    stack.enterText("ignored", "Cancel");
    EXPECT_EQ(storedKeywords(), (Array{"urgent", "urgent", "   "}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"urgent", "urgent", "   ", "New"}));

    // Taps on keyword rows open nothing.
    ASSERT_TRUE(table().userSelectRow({0, 0}));
    EXPECT_EQ(stack.alert(), nullptr);
}

// A keyword the file could not store as XML is refused at the alert; the deletion made
// before stays made and reaches the file.
TEST_F(DNDKeywordScreen, AKeywordTheFileCannotStoreIsRefusedAtTheAlert) {
    // Two keywords, so that one can be deleted before the refused text and the other shows what
    // was kept.
    storeKeywords({"a", "b"});
    open();
    ASSERT_TRUE(table().userDeleteRow({0, 0}));
    // U+0001 is a control character that XML 1.0 does not allow, not even as an escape.
    add("x\x01"
        "y");
    ASSERT_NE(stack.alert(), nullptr) << "no refusal";
    EXPECT_EQ(stack.alert()->title(), "Add a Penetrating Keyword");
    EXPECT_EQ(stack.alert()->message(), ScreenStack::unstorableTextMessage);
    // The alert comes back with the refused text still in its field, so the user can correct it
    // instead of typing it again.
    EXPECT_EQ(stack.alert()->textFields().at(0)->text(), "x\x01"
                                                         "y");
    stack.enterText("xy", "OK");
    EXPECT_EQ(rows(), (std::vector<std::string>{"b", "xy", "New"}));
    // These bytes are valid UTF-8 for U+FFFF, which XML excludes too, so checking the encoding
    // alone would not catch it. Cancelling drops the text and keeps the list.
    add("\xEF\xBF\xBF");
    ASSERT_TRUE(stack.alert()->userChooseAction("Cancel"));
    stack.back();
    // Read by a second parser, so the result does not rest on the writer's own reader. The deleted
    // "a" is gone and neither refused text got in.
    EXPECT_EQ(stack.readWithPlistlib(keywordfile::path), (nlohmann::json{{"dndkeywords", {"b", "xy"}}}));
}

// A keyword list that is not a list reads as empty; the store that replaces it keeps the
// file's bytes beside it first, once.
TEST_F(DNDKeywordScreen, AStoreThatReplacesAWrongTypedListKeepsTheFileBesideIt) {
    stack.writeFile(keywordfile::path, Dictionary{{"dndkeywords", "a string"}, {"other", 1}});
    const auto file = stack.device().hostPath(keywordfile::path);
    const std::string before = *foundation::FileSystem::read(file, 1 << 20);
    open();
    EXPECT_EQ(rows(), std::vector<std::string>{"New"});
    add("urgent");
    // The += joins the suffix to the file name itself, so the copy lies in the same directory; a /
    // would make a new path component.
    const auto kept = std::filesystem::path(file) += ".unreadable";
    EXPECT_EQ(*foundation::FileSystem::read(kept, 1 << 20), before);
    EXPECT_EQ(stack.readWithPlistlib(keywordfile::path),
              (nlohmann::json{{"dndkeywords", {"urgent"}}, {"other", 1}}));
    // By now the file holds a proper list, so this store has nothing to set aside and must not
    // overwrite the first copy.
    add("later");
    stack.back();
    EXPECT_EQ(*foundation::FileSystem::read(kept, 1 << 20), before) << "kept once";
}

TEST_F(DNDKeywordScreen, ADeletionReachesTheFileOnlyWithTheNextStore) {
    storeKeywords({"a", "b", "c"});
    open();
    ASSERT_TRUE(table().userDeleteRow({0, 1}));
    EXPECT_EQ(table().lastRowAnimation(), UITableViewRowAnimation::Middle);
    EXPECT_EQ(rows(), (std::vector<std::string>{"a", "c", "New"}));
    // The row is gone from the screen, but the file still holds all three keywords.
    EXPECT_EQ(storedKeywords(), (Array{"a", "b", "c"}));

    // Showing the add alert reloads nothing, so the deletion survives it.
    ASSERT_TRUE(table().userSelectRow({0, newRow()}));
    EXPECT_EQ(screen->data(), (Array{"a", "c"}));
    stack.enterText("d", "OK");
    // The add writes the whole list from memory, which carries the earlier deletion of "b" along
    // with the new "d".
    EXPECT_EQ(storedKeywords(), (Array{"a", "c", "d"}));

    // No add or move follows this deletion of "a", so leaving the screen is what brings it to the
    // file.
    ASSERT_TRUE(table().userDeleteRow({0, 0}));
    EXPECT_FALSE(table().userDeleteRow({0, newRow()}));
    stack.back();
    EXPECT_EQ(storedKeywords(), (Array{"c", "d"}));
}

TEST_F(DNDKeywordScreen, MovesStoreAtOnceButADropOnOrBelowTheNewRowChangesNothing) {
    storeKeywords({"a", "b", "c"});
    open();
    // The target index counts after the row is taken out: without "a" the list is b, c, and
    // inserting at 2 gives b, c, a.
    ASSERT_TRUE(table().userMoveRow({0, 0}, {0, 2}));
    EXPECT_EQ(storedKeywords(), (Array{"b", "c", "a"}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"b", "c", "a", "New"}));

    const std::size_t writes = stack.writesOf(keywordfile::path);
    // Row 3 is the New row. The table accepts the gesture, yet "c" must return to row 1, so the
    // rows are compared as well as the data, and the write count shows that nothing was stored.
    ASSERT_TRUE(table().userMoveRow({0, 1}, {0, 3}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"b", "c", "a", "New"}));
    EXPECT_EQ(screen->data(), (Array{"b", "c", "a"}));
    EXPECT_EQ(stack.writesOf(keywordfile::path), writes);
}

TEST_F(DNDKeywordScreen, ScreenReloadsTheFileEachTimeItComesIntoView) {
    open();
    auto detail = std::make_shared<PSViewController>();
    screen->pushController(detail);
    // Written while another screen is on top, so the new keyword can appear only if the list is
    // read again on the way back.
    storeKeywords({"changed while covered"});
    stack.back();
    EXPECT_EQ(rows(), (std::vector<std::string>{"changed while covered", "New"}));
}

// The file's other keys survive every store, and values of the wrong type never crash.
struct FileCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits, as GoogleTest requires.
    const char* name;
    Dictionary stored;
    // Includes the closing "New" row, unlike storedAfterAdd, which lists just what belongs in the
    // file.
    std::vector<std::string> shown;
    Array storedAfterAdd;
};
// Lets GoogleTest print a failing case by its name instead of dumping its bytes.
void PrintTo(const FileCase& shape, std::ostream* out) {
    *out << shape.name;
}

class DNDKeywordFileShapes : public DNDKeywordScreen, public testing::WithParamInterface<FileCase> {};

// One run for each file shape: the rows before an add, then the complete file after it. Comparing
// the whole dictionary catches a lost key as well as a wrong list.
TEST_P(DNDKeywordFileShapes, AreShownAndStoredSoundly) {
    const FileCase& shape = GetParam();
    stack.writeFile(keywordfile::path, shape.stored);
    open();
    EXPECT_EQ(rows(), shape.shown);

    add("new");
    // A deep copy, so that setting the expected list cannot alter the parameter it is taken from.
    Dictionary expected = shape.stored.deepCopy();
    expected.set(keywordfile::keywordsKey, shape.storedAfterAdd);
    EXPECT_EQ(file(), expected);
    stack.back();
    // Leaving the screen may store again, and the contents must stay the same.
    EXPECT_EQ(file(), expected);
}

// The last case holds a number and a dictionary among the keywords. Both show as rows with an
// empty title, and the add writes them back unchanged with "new" behind them.
INSTANTIATE_TEST_SUITE_P(
    Files, DNDKeywordFileShapes,
    testing::Values(FileCase{"OtherKeys",
                             {{"dndkeywords", Array{"a"}}, {"owner", "extension"}, {"version", 3}},
                             {"a", "New"},
                             {"a", "new"}},
                    FileCase{"NoKeywordList", {{"owner", "extension"}}, {"New"}, {"new"}},
                    FileCase{
                        "KeywordsNotAList", {{"dndkeywords", "a"}, {"owner", "extension"}}, {"New"}, {"new"}},
                    FileCase{"KeywordNotAString",
                             {{"dndkeywords", Array{"a", 7, Dictionary{}}}},
                             {"a", "", "", "New"},
                             {"a", 7, Dictionary{}, "new"}}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST_F(DNDKeywordScreen, AnUnreadableFileIsAnEmptyListAndKeepsItsBytesAside) {
    const auto hostPath = stack.device().hostPath(keywordfile::path);
    // The broken text is written straight to the host, past the stack's own writer, so the
    // directory has to be made here.
    std::filesystem::create_directories(hostPath.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the screen reads them.
    std::ofstream(hostPath) << "not a property list";
    open();
    EXPECT_EQ(rows(), std::vector<std::string>{"New"});
    add("a");
    EXPECT_EQ(file(), (Dictionary{{"dndkeywords", Array{"a"}}}));
    EXPECT_TRUE(std::filesystem::exists(hostPath.string() + ".unreadable"));
}

TEST_F(DNDKeywordScreen, AKeywordThatIsNotAStringIsKeptThroughMoves) {
    storeKeywords({"a", 7, "c"});
    open();
    // Moving "c" to the front shifts the others down, and the 7 must arrive as a number, not as
    // the empty text its row shows.
    ASSERT_TRUE(table().userMoveRow({0, 2}, {0, 0}));
    EXPECT_EQ(storedKeywords(), (Array{"c", "a", 7}));
}

} // namespace
