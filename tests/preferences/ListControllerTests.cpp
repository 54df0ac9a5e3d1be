/*
 * Drives a preference pane through its table, from a specifier plist on disk to cells, user
 * changes and pushed screens. The sample classes are registered with the runtime so that plist
 * rows can name them as strings. The main fixture writes a plist with two groups and a string
 * table and shows a pane over them; its tests address rows by section and row, so moving an entry
 * in the plist shifts their index paths. The pane records reads and writes for the tests to check.
 * The later tests need no shared pane and cover the slider cell, malformed plists, cell type names
 * and bare controllers.
 */
#include "PaneFixture.h"
#include "platform/preferences/PSEditableTableCell.h"
#include "platform/preferences/PSHeaderFooterView.h"
#include "platform/preferences/PSListItemsController.h"
#include "platform/preferences/PSSegmentTableCell.h"
#include "platform/preferences/PSSliderTableCell.h"
#include "platform/preferences/PSSwitchTableCell.h"
#include "platform/preferences/PSTableCell.h"
#include "platform/preferences/PSViewController.h"
#include "platform/runtime/ClassRegistration.h"
#include "platform/runtime/Runtime.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UISegmentedControl.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableViewHeaderFooterView.h"
#include "platform/uikit/UITextField.h"

#include <functional>
#include <gtest/gtest.h>
#include <typeinfo>

using foundation::Array;
using foundation::Dictionary;
using foundation::Value;
using preferences_test::RecordingPane;
using preferences_test::Screen;
using preferences_test::TemporaryBundle;

namespace {

// The pane the tests show; it answers a button action by name.
class SamplePane : public RecordingPane {
public:
    using RecordingPane::RecordingPane;
    std::string_view className() const override { return "SamplePane"; }
    // A sender that is not a PSTableCell is recorded as null, so the count still grows while the
    // comparison with the row's cell fails.
    void doMagic(runtime::Object* sender) { magicSenders.push_back(dynamic_cast<PSTableCell*>(sender)); }
    // These pointers do not own the cells. A test that compares them must hold the cell itself, as
    // the button test does.
    std::vector<PSTableCell*> magicSenders;
};

class SampleDetailController : public PSViewController {
public:
    std::string_view className() const override { return "SampleDetailController"; }
};

class SampleBadgeCell : public PSTableCell {
public:
    using PSTableCell::PSTableCell;
    std::string_view className() const override { return "SampleBadgeCell"; }
    // Counts the calls on top of the base behaviour, so a test can tell how often one cell is
    // filled.
    void refreshCellContentsWithSpecifier(const std::shared_ptr<PSSpecifier>& specifier) override {
        PSTableCell::refreshCellContentsWithSpecifier(specifier);
        ++refreshes;
    }
    int refreshes = 0;
};

// Keeps the group it was made for and the width it was asked about, and answers a fixed height of
// 150 that the header test then looks for in the table's layout.
class SampleBannerHeader : public UITableViewHeaderFooterView, public PSHeaderFooterView {
public:
    explicit SampleBannerHeader(std::shared_ptr<PSSpecifier> group) : group(std::move(group)) {}
    std::string_view className() const override { return "SampleBannerHeader"; }
    double preferredHeightForWidth(double width) override {
        askedWidth = width;
        return 150;
    }
    std::shared_ptr<PSSpecifier> group;
    double askedWidth = 0;
};

// The registrations are namespace-scope objects, so they are in place before a test runs. The
// action is registered as "doMagic" while the plist row says "doMagic:", and the button test
// expects the two to match.
const runtime::ClassRegistration<SamplePane> paneClass{
    "SamplePane", "PSListController", {{"doMagic", &SamplePane::doMagic}}};
const runtime::ClassRegistration<SampleDetailController> detailClass{"SampleDetailController",
                                                                     "PSViewController"};
// The cell's constructors take arguments, so a factory is passed along with the name. Creating the
// class by name alone gives null, which the custom class test checks.
const runtime::ClassRegistration<SampleBadgeCell> badgeClass{
    "SampleBadgeCell", "PSTableCell", {}, &PSTableCell::factory<SampleBadgeCell>};
const runtime::ClassRegistration<SampleBannerHeader> bannerClass{
    "SampleBannerHeader",
    "UITableViewHeaderFooterView",
    {},
    &PSHeaderFooterView::factory<SampleBannerHeader>};

Dictionary item(std::initializer_list<std::pair<const std::string, Value>> entries) {
    return Dictionary(entries);
}

// One row of every kind in two groups, with labels that the string table translates.
Array everyKindOfRow() {
    // A group entry opens a section and is not a row itself, so both sections have six rows. The
    // SOUND entry, for example, is the fifth in this array but sits at index path {0, 3}, and
    // BADGE, the thirteenth, at {1, 4}.
    return Array{
        item({{"cell", "PSGroupCell"}, {"label", "GENERAL"}, {"footerText", "GENERAL_FOOTER"}}),
        item({{"cell", "PSSwitchCell"}, {"label", "ENABLED"}, {"key", "enabled"}, {"default", true}}),
        item({{"cell", "PSSliderCell"},
              {"label", "SIZE"},
              {"key", "size"},
              {"min", 1},
              {"max", 10},
              {"default", 5.0}}),
        item({{"cell", "PSSegmentCell"},
              {"label", "STYLE"},
              {"key", "style"},
              {"validValues", Array{10, 20, 30}},
              {"validTitles", Array{"LIGHT", "DARK", "AUTO"}},
              {"default", 20}}),
        item({{"cell", "PSLinkListCell"},
              {"label", "SOUND"},
              {"key", "sound"},
              {"validValues", Array{"a", "b"}},
              {"validTitles", Array{"SOUND_A", "SOUND_B"}},
              {"default", "b"}}),
        item({{"cell", "PSEditTextCell"},
              {"label", "NAME"},
              {"key", "name"},
              {"placeholder", "NAME_HINT"},
              {"isURL", "true"},
              {"default", "Ann"}}),
        item({{"cell", "PSSecureEditTextCell"}, {"label", "PASSWORD"}, {"key", "password"}}),
        item({{"cell", "PSGroupCell"}, {"label", "MORE"}, {"headerCellClass", "SampleBannerHeader"}}),
        item({{"cell", "PSButtonCell"}, {"label", "MAGIC"}, {"action", "doMagic:"}}),
        item({{"cell", "PSLinkCell"},
              {"label", "DETAIL"},
              {"detail", "SampleDetailController"},
              {"id", "detail-row"}}),
        item({{"cell", "PSStaticTextCell"}, {"label", "ABOUT"}, {"height", 120}}),
        item({{"cell", "PSTitleValueCell"}, {"label", "VERSION"}, {"key", "version"}, {"default", "1.2"}}),
        item({{"cellClass", "SampleBadgeCell"}, {"label", "BADGE"}}),
        item({{"cell", "PSSwitchCell"},
              {"cellClass", "NoSuchCell"},
              {"label", "MISSING"},
              {"key", "missing"}}),
    };
}

class ListControllerTest : public testing::Test {
protected:
    // This body runs after both members are built, so the pane is already in its window before the
    // files exist. That works because the pane's specifiers() loads the plist again for as long as
    // its list is empty. Labels left out of the strings, such as SIZE and MAGIC, stay as their
    // keys.
    ListControllerTest() {
        bundle.writeSpecifiers("Sample", everyKindOfRow());
        bundle.writeStrings("Sample", {{"GENERAL", "General"},
                                       {"GENERAL_FOOTER", "Shown below"},
                                       {"ENABLED", "Enabled"},
                                       {"STYLE", "Style"},
                                       {"LIGHT", "Light"},
                                       {"DARK", "Dark"},
                                       {"SOUND", "Sound"},
                                       {"SOUND_A", "Chime"},
                                       {"SOUND_B", "Bell"},
                                       {"NAME_HINT", "Your name"},
                                       {"MORE", "More"}});
    }

    // Must stay above the screen: the pane is built from this folder's path, and members are
    // destroyed in reverse, so the folder outlives the pane.
    TemporaryBundle bundle;
    Screen<SamplePane> screen{bundle.folder(), "Sample"};
};

TEST_F(ListControllerTest, GroupsBecomeSectionsWithLocalisedTitlesAndFooters) {
    UITableView& table = screen.table();
    ASSERT_EQ(table.numberOfSections(), 2);
    EXPECT_EQ(table.numberOfRowsInSection(0), 6);
    EXPECT_EQ(table.numberOfRowsInSection(1), 6);
    EXPECT_EQ(table.titleForHeaderInSection(0), "General");
    EXPECT_EQ(table.titleForFooterInSection(0), "Shown below");
    // The second group has no footerText, which must give no footer at all and not an empty one.
    EXPECT_EQ(table.titleForFooterInSection(1), std::nullopt);
    EXPECT_EQ(table.style(), UITableViewStyle::Grouped);
    // The table is the pane's whole view, with no container around it.
    EXPECT_EQ(screen.pane->view(), screen.pane->table());
}

TEST_F(ListControllerTest, EveryCellTypeGetsItsCellWithLabelAndCurrentValue) {
    auto enabled = screen.cell<PSSwitchTableCell>(0, 0);
    ASSERT_TRUE(enabled);
    EXPECT_EQ(enabled->textLabel()->text(), "Enabled");
    // Nothing is in the pane's stored map, so the read goes on to the base class and the row's
    // default of true is expected.
    EXPECT_TRUE(enabled->control()->isOn());

    auto size = screen.cell<PSSliderTableCell>(0, 1);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->textLabel()->text(), "SIZE"); // untranslated: the key itself
    EXPECT_EQ(size->control()->minimumValue(), 1);
    EXPECT_EQ(size->control()->maximumValue(), 10);
    EXPECT_EQ(size->control()->value(), 5);

    auto style = screen.cell<PSSegmentTableCell>(0, 2);
    ASSERT_TRUE(style);
    EXPECT_EQ(style->specifier()->cellType(), PSCellType::Segment);
    EXPECT_EQ(static_cast<int>(style->specifier()->cellType()), 9);
    ASSERT_EQ(style->control()->numberOfSegments(), 3);
    EXPECT_EQ(style->control()->titleForSegmentAtIndex(1), "Dark");
    // The index is found from the value: the default 20 is second in the valid values 10, 20, 30,
    // so segment 1 is selected, and its title key DARK reads "Dark".
    EXPECT_EQ(style->control()->selectedSegmentIndex(), 1);

    auto sound = screen.cell<PSTableCell>(0, 3);
    ASSERT_TRUE(sound && sound->detailTextLabel());
    // The row shows the title that belongs to the value, not the value. The default "b" is second
    // in validValues, its title is SOUND_B, and the string table turns that into "Bell".
    EXPECT_EQ(sound->detailTextLabel()->text(), "Bell");
    EXPECT_EQ(sound->accessoryType(), UITableViewCellAccessoryType::DisclosureIndicator);

    auto name = screen.cell<PSEditableTableCell>(0, 4);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->control()->text(), "Ann");
    EXPECT_EQ(name->control()->placeholder(), "Your name");
    EXPECT_EQ(name->control()->keyboardType(), UIKeyboardType::URL); // the text "true" counts as true
    EXPECT_FALSE(name->control()->isSecureTextEntry());
    auto password = screen.cell<PSEditableTableCell>(0, 5);
    ASSERT_TRUE(password);
    EXPECT_TRUE(password->control()->isSecureTextEntry());

    auto magic = screen.cell<PSTableCell>(1, 0);
    ASSERT_TRUE(magic);
    EXPECT_TRUE(magic->textColorFollowsTintColor());
    auto about = screen.cell<PSTableCell>(1, 2);
    ASSERT_TRUE(about);
    EXPECT_EQ(about->selectionStyle(), UITableViewCellSelectionStyle::None);
    auto version = screen.cell<PSTableCell>(1, 3);
    ASSERT_TRUE(version && version->detailTextLabel());
    EXPECT_EQ(version->detailTextLabel()->text(), "1.2");
}

TEST_F(ListControllerTest, RowHeightsFollowTheSpecifier) {
    // The ABOUT row carries a height of 120. The VERSION row below it has none and gets the
    // table's usual 44.
    EXPECT_EQ(screen.table().rectForRowAtIndexPath({1, 2}).height(), 120);
    EXPECT_EQ(screen.table().rectForRowAtIndexPath({1, 3}).height(), 44);
}

TEST_F(ListControllerTest, ValuesAreReadAgainWheneverACellIsBuilt) {
    ASSERT_TRUE(screen.cell<PSSwitchTableCell>(0, 0)->control()->isOn());
    // Taken after the first cell was built, so the comparison at the end counts only reads that
    // follow the reload.
    const int readsBefore = screen.pane->reads;
    // Goes straight into the map, past setPreferenceValue, so the pane is not told of the change
    // and the switch can only learn of it by reading again.
    screen.pane->stored.insert_or_assign("enabled", false);
    screen.table().reloadData();
    EXPECT_FALSE(screen.cell<PSSwitchTableCell>(0, 0)->control()->isOn());
    EXPECT_GT(screen.pane->reads, readsBefore);
}

// Each control, changed as a user would, hands the pane a value of the row's type.
TEST_F(ListControllerTest, UserChangesReachSetPreferenceValueWithTheRightType) {
    // The key labels the trace and is compared with the written specifier's key. The expected
    // Value carries a type as well as a content, and both are checked.
    struct Case {
        const char* key;
        NSIndexPath row;
        std::function<void(UITableViewCell&)> change;
        Value expected;
    };
    const std::vector<Case> cases{
        {"enabled",
         {0, 0},
         [](UITableViewCell& cell) { dynamic_cast<PSSwitchTableCell&>(cell).control()->userSetOn(false); },
         false},
        {"size",
         {0, 1},
         [](UITableViewCell& cell) { dynamic_cast<PSSliderTableCell&>(cell).control()->userSetValue(7.5); },
         7.5},
        {"style",
         {0, 2},
         [](UITableViewCell& cell) {
             // The write must hold the value at that position and not the index: segment 2 stands
             // for 30.
             dynamic_cast<PSSegmentTableCell&>(cell).control()->userSelectSegment(2);
         },
         30},
        {"name",
         {0, 4},
         [](UITableViewCell& cell) {
             // Typing and ending the edit must together give a single write, since the loop below
             // accepts exactly one.
             auto& field = *dynamic_cast<PSEditableTableCell&>(cell).control();
             field.userSetText("Bob");
             field.userEndEditing();
         },
         "Bob"},
        {"password",
         {0, 5},
         [](UITableViewCell& cell) {
             auto& field = *dynamic_cast<PSEditableTableCell&>(cell).control();
             field.userSetText("secret");
             field.userEndEditing();
         },
         "secret"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.key);
        // All cases share one pane. Without this the second case would find two writes and fail
        // the size check.
        screen.pane->writes.clear();
        auto cell = screen.table().cellForRowAtIndexPath(test.row);
        ASSERT_TRUE(cell);
        test.change(*cell);
        ASSERT_EQ(screen.pane->writes.size(), 1u);
        const auto& write = screen.pane->writes.front();
        EXPECT_EQ(write.specifier->key(), test.key);
        // Checked apart from the value, so that a number handed over as text, for example, is
        // reported as a wrong type.
        EXPECT_EQ(write.value.type(), test.expected.type());
        EXPECT_EQ(write.value, test.expected);
    }
}

TEST_F(ListControllerTest, LinkListOpensTheItemsScreenAndChoosingAValueShowsIt) {
    ASSERT_TRUE(screen.table().userSelectRow({0, 3}));
    // The cast gives null if the pane is still on top or another kind of screen was pushed, so the
    // assertion below covers both.
    auto items = std::dynamic_pointer_cast<PSListItemsController>(screen.navigation->topViewController());
    ASSERT_TRUE(items);
    EXPECT_EQ(items->title(), "Sound");
    EXPECT_EQ(items->parentController(), screen.pane);
    UITableView& list = *items->table();
    ASSERT_EQ(list.numberOfRowsInSection(0), 2);
    auto chime = list.cellForRowAtIndexPath({0, 0});
    auto bell = list.cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(chime && bell);
    EXPECT_EQ(chime->textLabel()->text(), "Chime");
    EXPECT_EQ(chime->accessoryType(), UITableViewCellAccessoryType::None);
    // The mark starts on the row whose value is current, here the default "b".
    EXPECT_EQ(bell->accessoryType(), UITableViewCellAccessoryType::Checkmark);

    ASSERT_TRUE(list.userSelectRow({0, 0}));
    ASSERT_EQ(screen.pane->writes.size(), 1u);
    // The raw value "a" is stored, not its title "Chime".
    EXPECT_EQ(screen.pane->writes[0].value, Value("a"));
    EXPECT_EQ(screen.pane->writes[0].specifier->key(), "sound");
    // These are the cells fetched before the tap, so the marks must move on the existing cells
    // without the list being asked for new ones.
    EXPECT_EQ(chime->accessoryType(), UITableViewCellAccessoryType::Checkmark);
    EXPECT_EQ(bell->accessoryType(), UITableViewCellAccessoryType::None);
    // The base pane's own write shows the choice in the list row.
    EXPECT_EQ(screen.cell<PSTableCell>(0, 3)->detailTextLabel()->text(), "Chime");
}

TEST_F(ListControllerTest, LinkRowCreatesItsDetailByNameAndPushesIt) {
    ASSERT_TRUE(screen.table().userSelectRow({1, 1}));
    auto detail = std::dynamic_pointer_cast<SampleDetailController>(screen.navigation->topViewController());
    ASSERT_TRUE(detail);
    // Compares pointers: the detail screen shares the pane's own specifier object, so a property
    // set by one is seen by the other.
    EXPECT_EQ(detail->specifier(), screen.pane->specifierForID("detail-row"));
    EXPECT_EQ(detail->parentController(), screen.pane);
    // The row must not stay highlighted once its screen has been pushed.
    EXPECT_EQ(screen.table().indexPathForSelectedRow(), std::nullopt);

    detail->dismissAnimated(true);
    EXPECT_EQ(screen.navigation->topViewController(), screen.pane);
}

TEST_F(ListControllerTest, ALinkToAClassWeDoNotHavePushesNothing) {
    // Changes the loaded specifier and leaves the plist alone, so the class name has to be taken
    // from the specifier after loading.
    screen.pane->specifierForID("detail-row")->setProperty("detail", "NoSuchController");
    // The selection itself still succeeds; only the push is left out.
    ASSERT_TRUE(screen.table().userSelectRow({1, 1}));
    EXPECT_EQ(screen.navigation->topViewController(), screen.pane);
}

TEST_F(ListControllerTest, ButtonRowPerformsItsActionByNameOnTheTarget) {
    // Holding the cell keeps it alive across the tap, so the raw sender pointer recorded by the
    // pane can be compared with it.
    auto magic = screen.cell<PSTableCell>(1, 0);
    ASSERT_TRUE(screen.table().userSelectRow({1, 0}));
    ASSERT_EQ(screen.pane->magicSenders.size(), 1u);
    EXPECT_EQ(screen.pane->magicSenders[0], magic.get());
    EXPECT_EQ(screen.table().indexPathForSelectedRow(), std::nullopt);

    // An action nobody answers is a no-op.
    screen.pane->specifierAtIndexPath({1, 0})->setButtonAction("noSuchAction:");
    EXPECT_TRUE(screen.table().userSelectRow({1, 0}));
    // Still the one call from the first tap, so the replaced action name no longer leads to
    // doMagic.
    EXPECT_EQ(screen.pane->magicSenders.size(), 1u);
}

TEST_F(ListControllerTest, CustomCellAndHeaderClassesAreCreatedByName) {
    auto badge = screen.cell<SampleBadgeCell>(1, 4);
    ASSERT_TRUE(badge);
    // The class name serves as the reuse identifier, which keeps custom cells apart from cells of
    // other classes.
    EXPECT_EQ(badge->reuseIdentifier(), "SampleBadgeCell");
    EXPECT_EQ(badge->specifier(), screen.pane->specifierAtIndexPath({1, 4}));
    // Building a cell must fill it exactly once; a second refresh on the way to the screen would
    // show up here.
    EXPECT_EQ(badge->refreshes, 1);
    EXPECT_EQ(badge->textLabel()->text(), "BADGE");

    auto header = std::dynamic_pointer_cast<SampleBannerHeader>(screen.table().headerViewForSection(1));
    ASSERT_TRUE(header);
    // The header receives the group's specifier with its label already translated from MORE.
    EXPECT_EQ(header->group->name(), "More");
    // The height is asked for at the table's full width, and the 150 the header answers becomes
    // the height of the section's header area.
    EXPECT_EQ(header->askedWidth, screen.table().bounds().width());
    EXPECT_EQ(screen.table().rectForHeaderInSection(1).height(), 150);
    // The first group names no headerCellClass, so it has a title but no header view.
    EXPECT_EQ(screen.table().headerViewForSection(0), nullptr);

    // Without the framework's arguments the classes cannot be made by name.
    EXPECT_EQ(runtime::Runtime::create("SampleBadgeCell"), nullptr);
    EXPECT_EQ(runtime::Runtime::create("SampleBannerHeader"), nullptr);
}

TEST_F(ListControllerTest, ACellClassWeDoNotHaveGivesAPlainRowWithItsLabel) {
    auto missing = screen.cell<PSTableCell>(1, 5);
    ASSERT_TRUE(missing);
    // The cast above would also accept a subclass, so the exact type is compared. The row is
    // declared as a PSSwitchCell, yet an unknown cellClass must give the plain base cell and not a
    // switch.
    EXPECT_EQ(typeid(*missing), typeid(PSTableCell));
    EXPECT_EQ(missing->textLabel()->text(), "MISSING");
    EXPECT_EQ(missing->accessoryView(), nullptr);
}

TEST_F(ListControllerTest, ReloadSpecifiersLoadsTheFileAgain) {
    // Holding the old specifier keeps its address in use, so a new object cannot land on it and
    // make the later pointer comparison fail by chance.
    const auto before = screen.pane->specifierAtIndexPath({0, 0});
    bundle.writeSpecifiers("Sample", Array{item({{"cell", "PSSwitchCell"}, {"label", "ONLY"}})});
    screen.pane->reloadSpecifiers();
    // The new file has no group entry. Its row still gets a section to live in, one without a
    // title.
    ASSERT_EQ(screen.table().numberOfSections(), 1);
    EXPECT_EQ(screen.table().numberOfRowsInSection(0), 1);
    EXPECT_NE(screen.pane->specifierAtIndexPath({0, 0}), before);
    EXPECT_EQ(screen.table().titleForHeaderInSection(0), std::nullopt);
}

TEST(SliderCellTest, ShowsItsValueOnlyWhenTheRowAsksAndFollowsTheThumb) {
    // An empty showValue means the property is not set at all, which is a different case from
    // setting it to false. Both hide the label, while the number 1 counts as true.
    struct Case {
        std::optional<Value> showValue;
        bool shown;
    };
    for (const Case& check :
         {Case{true, true}, Case{false, false}, Case{std::nullopt, false}, Case{1, true}}) {
        auto row = std::make_shared<PSSpecifier>("Duration", PSCellType::Slider);
        row->setProperty("min", 1);
        row->setProperty("max", 30);
        if (check.showValue)
            row->setProperty("showValue", *check.showValue);
        PSSliderTableCell cell(UITableViewCellStyle::Default, "slider", row);
        cell.refreshCellContentsWithSpecifier(row);
        cell.setValue(Value(4.0));
        EXPECT_EQ(!cell.valueLabel()->isHidden(), check.shown);
        // The text follows the value even when the label is hidden, so this holds in all four
        // cases.
        EXPECT_EQ(cell.valueLabel()->text(), "4");
        EXPECT_EQ(cell.valueLabel()->superview(), cell.contentView().get());
    }
    auto row = std::make_shared<PSSpecifier>("Radius", PSCellType::Slider);
    // No minimum is set on this row, yet the thumb must be able to go down to 0.8, which a lower
    // bound of 1 would prevent.
    row->setProperty("max", 30);
    row->setProperty("showValue", true);
    PSSliderTableCell cell(UITableViewCellStyle::Default, "slider", row);
    cell.refreshCellContentsWithSpecifier(row);
    // The text is rounded to two decimals and trailing zeros are dropped: 13.337 reads 13.34, 0.8
    // stays 0.8, 0.001 becomes 0 and 30 has no decimal point. The last move, to 99, goes past the
    // maximum and must read 30.
    for (const auto& [moved, shown] : std::vector<std::pair<double, std::string>>{
             {13.337, "13.34"}, {0.8, "0.8"}, {0.001, "0"}, {30, "30"}, {99, "30"}}) {
        cell.control()->userSetValue(moved);
        EXPECT_EQ(cell.valueLabel()->text(), shown) << moved;
    }
}

TEST(SpecifierPlistTest, MissingOrMalformedFilesGiveNoRows) {
    TemporaryBundle bundle;
    // The XML stops in the middle of a dictionary. The stream is a temporary, so the file is
    // closed and complete on disk once this statement ends.
    std::ofstream(bundle.folder() / "Broken.plist") << "<plist><dict><key>items</key><array><dict>";
    // A well-formed property list whose "items" is text where an array is needed.
    ASSERT_TRUE(foundation::PropertyListFile::writeHost(bundle.folder() / "NotAList.plist",
                                                        Dictionary{{"items", "rows"}})
                    .ok());
    // Entries that are not dictionaries are skipped one by one, so the text and the number vanish
    // and the switch row after them survives.
    bundle.writeSpecifiers("Mixed", Array{"not a row", 7, item({{"cell", "PSSwitchCell"}, {"label", "A"}})});
    for (const char* name : {"Absent", "Broken", "NotAList", "Mixed"}) {
        SCOPED_TRACE(name);
        Screen<RecordingPane> screen(bundle.folder(), name);
        // One number serves for both checks below, since a lone row without a group makes one
        // section of one row. With no rows there is no section either, and asking for the rows of
        // section 0 must still answer 0.
        const int expectedRows = std::string(name) == "Mixed" ? 1 : 0;
        EXPECT_EQ(screen.table().numberOfSections(), expectedRows);
        EXPECT_EQ(screen.table().numberOfRowsInSection(0), expectedRows);
    }
}

TEST(SpecifierTest, CellTypesKeepTheFrameworkNumbering) {
    // The numbers jump from 9 to 12, so the enumerators cannot simply be counted through.
    // Inserting one without an explicit value could shift those after it.
    const std::vector<std::pair<const char*, int>> types{
        {"PSGroupCell", 0},      {"PSLinkCell", 1},    {"PSLinkListCell", 2},        {"PSListItemCell", 3},
        {"PSTitleValueCell", 4}, {"PSSliderCell", 5},  {"PSSwitchCell", 6},          {"PSStaticTextCell", 7},
        {"PSEditTextCell", 8},   {"PSSegmentCell", 9}, {"PSSecureEditTextCell", 12}, {"PSButtonCell", 13},
    };
    // Goes from name to type to number and back to the name, so a wrong entry in either direction
    // is caught.
    for (const auto& [name, number] : types) {
        const auto type = PSSpecifier::cellTypeNamed(name);
        ASSERT_TRUE(type) << name;
        EXPECT_EQ(static_cast<int>(*type), number) << name;
        EXPECT_EQ(PSSpecifier::nameOfCellType(*type), name);
    }
    // An unknown name gives no type at all, so a caller can tell it from PSGroupCell, whose number
    // is 0.
    EXPECT_EQ(PSSpecifier::cellTypeNamed("HBStepperTableCell"), std::nullopt);
}

TEST(ViewControllerTest, PushAndDismissNeedANavigationController) {
    auto lone = std::make_shared<PSViewController>();
    lone->pushController(std::make_shared<PSViewController>()); // no navigation controller: nothing
    lone->dismissAnimated(true);
    // The two calls above leave nothing to compare, so the test's main point is that they return.
    // A bare controller also starts with an empty specifier list.
    EXPECT_TRUE(lone->specifiers().empty());

    auto root = std::make_shared<PSViewController>();
    auto navigation = std::make_shared<UINavigationController>(root);
    auto pushed = std::make_shared<PSViewController>();
    root->pushController(pushed);
    ASSERT_EQ(navigation->topViewController(), pushed);
    // Pushing also records who pushed, so the new screen can find its way back to its parent.
    EXPECT_EQ(pushed->parentController(), root);
    root->dismissAnimated(true); // not on top: stays
    // Both controllers are still there: a dismissal acts only on the controller it is called on,
    // and the root is covered by the pushed one.
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    pushed->dismissAnimated(true);
    EXPECT_EQ(navigation->topViewController(), root);
}

} // namespace
