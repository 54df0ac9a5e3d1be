/*
 * Builds a sample window, changes it through the UIKit-style classes and compares the JSON from
 * ScreenDescription::describe with expected values. Most tests follow one path: construct a
 * SampleScreen, alter its navigation stack, list or table, describe the window under a version
 * number, then read keys from the JSON. The height-run test calls TableDescriber directly, and the
 * tests with many rows check that the description stays limited to the visible cells. Preferred
 * language and device idiom live outside the SampleScreen, so the tests that change them set "en"
 * and Phone again at their end.
 */
#include "platform/display/JsonText.h"
#include "platform/display/ScreenDescription.h"
#include "platform/display/TableDescriber.h"
#include "platform/foundation/Bundle.h"
#include "platform/uikit/UIActivityViewController.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIDocumentPickerViewController.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UISearchController.h"
#include "tests/display/SampleScreen.h"

#include <gtest/gtest.h>

using display::ScreenDescription;
using display::testing::SampleScreen;
using nlohmann::json;

namespace {

// The result points into the table passed in, so that table must outlive it. Only described cells
// are searched: a row that is scrolled out of sight gives nullptr just like an id that does not
// exist, which is why the callers assert on the pointer before they use it.
const json* cellWithId(const json& table, const std::string& id) {
    for (const auto& cell : table["cells"]) {
        if (cell["id"] == id) {
            return &cell;
        }
    }
    return nullptr;
}

// Returns a reference into its argument. A caller that passes a temporary description has to copy
// the result into a json value, because a reference would dangle once the statement ends.
const json& tableOf(const json& description) {
    return description["screen"]["content"];
}

TEST(ScreenDescription, DescribesTheNavigationBarAndItsButtons) {
    SampleScreen screen;
    auto detail = std::make_shared<UIViewController>();
    detail->setTitle("Sounds");
    screen.navigation->pushViewController(detail, false);
    // The version is the caller's own number and comes back unchanged in the JSON. The back title
    // "Sample" belongs to the list below the pushed screen.
    const json description = ScreenDescription::describe(*screen.window, 7).json();

    EXPECT_EQ(description["version"], 7);
    const json& bar = description["screen"]["bar"];
    EXPECT_EQ(bar["title"], "Sounds");
    EXPECT_EQ(bar["back"]["id"], "back");
    EXPECT_EQ(bar["back"]["title"], "Sample");
    EXPECT_TRUE(bar["right"].is_null()) << "the pushed screen has no bar button";

    // After the pop the list is the root again, so there is nothing to go back to and its own Edit
    // button returns as "bar:right".
    screen.navigation->popViewControllerAnimated(false);
    const json root = ScreenDescription::describe(*screen.window, 8).json();
    EXPECT_TRUE(root["screen"]["bar"]["back"].is_null());
    EXPECT_EQ(root["screen"]["bar"]["right"]["id"], "bar:right");
    EXPECT_EQ(root["screen"]["bar"]["right"]["title"], "Edit");
}

TEST(ScreenDescription, BackButtonSaysBackWhenThePreviousScreenHasNoTitle) {
    SampleScreen screen;
    // The back title is taken from the previous screen, so it is the list's title that has to be
    // empty here, not the pushed screen's.
    screen.list->setTitle("");
    screen.navigation->pushViewController(std::make_shared<UIViewController>(), false);
    const json description = ScreenDescription::describe(*screen.window, 1).json();
    EXPECT_EQ(description["screen"]["bar"]["back"]["title"], "Back");
}

// The texts the platform draws itself come from its own string table, in the device's
// language, so the page never has to know them.
TEST(ScreenDescription, SystemTextsAreThePlatformsInTheDevicesLanguage) {
    // The rows below fill these fields by position, so a new field needs its text at the same
    // place in both languages.
    struct Texts {
        std::string language, back, cancel, search, deleteTitle, share, close, save, browse, choose;
    };
    const std::vector<Texts> languages = {
        {"en", "Back", "Cancel", "Search", "Delete", "Share", "Close", "Save to Files", "Browse",
         "Choose a document…"},
        {"zh-Hans", "返回", "取消", "搜索", "删除", "共享", "关闭", "存储到“文件”", "浏览", "选取文稿…"},
    };
    for (const Texts& expected : languages) {
        SCOPED_TRACE(expected.language);
        // The language is set before the screen is built, so everything created and described in
        // this pass runs under it.
        foundation::Bundle::setPreferredLanguage(expected.language);
        SampleScreen screen;
        screen.list->setTitle("");
        auto pushed = std::make_shared<UIViewController>();
        auto search = std::make_shared<UISearchController>();
        search->searchBar()->setShowsCancelButton(true);
        pushed->navigationItem().setSearchController(search);
        screen.navigation->pushViewController(pushed, false);
        json bar = ScreenDescription::describe(*screen.window, 1).json()["screen"]["bar"];
        EXPECT_EQ(bar["back"]["title"], expected.back) << "the previous screen has no title";
        EXPECT_EQ(bar["back"]["shortTitle"], expected.back);
        EXPECT_EQ(bar["search"]["placeholder"], expected.search);
        EXPECT_EQ(bar["search"]["cancelTitle"], expected.cancel);

        screen.navigation->popViewControllerAnimated(false);
        // The delete title is read from the cell's "editing" object, so the table is put into
        // editing mode before it is described.
        screen.list->table()->setEditing(true);
        const json table = tableOf(ScreenDescription::describe(*screen.window, 2).json());
        EXPECT_EQ(table["cells"][0]["editing"]["deleteTitle"], expected.deleteTitle);

        screen.list->presentViewController(std::make_shared<UIActivityViewController>(
                                               std::vector<std::string>{"file:///var/mobile/a.plist"}),
                                           false);
        const json share = ScreenDescription::describe(*screen.window, 3).json()["layers"][0];
        EXPECT_EQ(share["title"], expected.share);
        EXPECT_EQ(share["closeTitle"], expected.close);
        EXPECT_EQ(share["saveTitle"], expected.save);
        // The sheet has to go before the picker is presented, so that the picker is the one found
        // at layers[0] in the next description.
        screen.list->dismissViewControllerAnimated(false);

        screen.list->presentViewController(
            std::make_shared<UIDocumentPickerViewController>(
                std::vector<std::string>{"com.apple.property-list"}, UIDocumentPickerMode::Import),
            false);
        const json picker = ScreenDescription::describe(*screen.window, 4).json()["layers"][0];
        EXPECT_EQ(picker["title"], expected.browse);
        EXPECT_EQ(picker["cancelTitle"], expected.cancel);
        EXPECT_EQ(picker["chooseTitle"], expected.choose);
        screen.list->dismissViewControllerAnimated(false);
    }
    // The checks above are all EXPECT, which carry on after a failed comparison, so this reset is
    // still reached and later tests start in English.
    foundation::Bundle::setPreferredLanguage("en");
}

// The source rectangle is given in the coordinates of its view, the anchor in those of the screen.
// The view starts at y 40 and the rectangle at y 200 inside it, so the anchor's y is 40 + 200 =
// 240, while x stays 0 + 195 = 195. The empty size is passed on as it is.
TEST(ScreenDescription, OnATabletTheShareSheetPointsAtItsSourceInScreenPoints) {
    for (auto idiom : {UIUserInterfaceIdiom::Pad, UIUserInterfaceIdiom::Phone}) {
        UIDevice::currentDevice().setUserInterfaceIdiom(idiom);
        SampleScreen screen;
        auto sheet = std::make_shared<UIActivityViewController>(std::vector<std::string>{"text"});
        const auto source = screen.list->view();
        source->setFrame({0, 40, 390, 800});
        sheet->popoverPresentationController().setSourceView(source);
        sheet->popoverPresentationController().setSourceRect({195, 200, 0, 0});
        screen.list->presentViewController(sheet, false);
        const json anchor = ScreenDescription::describe(*screen.window, 1).json()["layers"][0]["anchor"];
        if (idiom == UIUserInterfaceIdiom::Pad) {
            EXPECT_EQ(anchor, json({{"x", 195.0}, {"y", 240.0}, {"width", 0.0}, {"height", 0.0}}));
        } else {
            EXPECT_TRUE(anchor.is_null()) << "a phone shows the sheet from the bottom";
        }
    }
    UIDevice::currentDevice().setUserInterfaceIdiom(UIUserInterfaceIdiom::Phone);
}

TEST(ScreenDescription, DescribesSectionsRowsAndControlsWithIds) {
    SampleScreen screen;
    // The description is kept in a named object because both the table reference and the target
    // lookups below refer to it.
    const ScreenDescription description = ScreenDescription::describe(*screen.window, 1);
    const json& table = tableOf(description.json());

    ASSERT_EQ(table["type"], "table");
    EXPECT_EQ(table["style"], "grouped");
    ASSERT_EQ(table["sections"].size(), 2u);
    EXPECT_EQ(table["sections"][0]["title"], "General");
    EXPECT_EQ(table["sections"][1]["title"], "Maintenance");
    EXPECT_EQ(table["sections"][1]["rowCount"], 2);

    // Row ids are "row:" followed by section and row, both counted from zero. A switch in a row
    // repeats the same pair after its own prefix, so "switch:0.0" sits in "row:0.0".
    const json* enabled = cellWithId(table, "row:0.0");
    ASSERT_NE(enabled, nullptr);
    EXPECT_EQ((*enabled)["text"]["text"], "Enabled");
    EXPECT_EQ((*enabled)["accessoryView"]["type"], "switch");
    EXPECT_EQ((*enabled)["accessoryView"]["id"], "switch:0.0");
    EXPECT_EQ((*enabled)["accessoryView"]["on"], true);

    const json* sounds = cellWithId(table, "row:0.1");
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ((*sounds)["detail"]["text"], "On");
    EXPECT_EQ((*sounds)["style"], "value1");

    // Every id of the description resolves, and names what a person reads on it.
    const auto* row = description.targets().find("row:1.1");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->label, "Clear notifications");
    // The switch is labelled with the text of its row, which lets an input name it by what a
    // person reads beside it.
    EXPECT_EQ(description.targets().find("switch:0.0")->label, "Enabled");
    EXPECT_EQ(description.targets().find("bar:right")->label, "Edit");
}

TEST(ScreenDescription, CollapsedRowsKeepTheirHeightAndClip) {
    SampleScreen screen;
    const json table = tableOf(ScreenDescription::describe(*screen.window, 1).json());
    // The collapsed row still has a cell of its own. Its height is 0.01 instead of zero, and
    // "clips" keeps its content from showing outside that sliver.
    const json* hidden = cellWithId(table, "row:0.2");
    ASSERT_NE(hidden, nullptr);
    EXPECT_DOUBLE_EQ((*hidden)["height"].get<double>(), 0.01);
    EXPECT_EQ((*hidden)["clips"], true);
    // Each pair is a height and the number of neighbouring rows that have it: two rows of 44, the
    // collapsed one, then another of 44, four rows in all.
    EXPECT_EQ(table["sections"][0]["rowHeights"], json::parse("[[44,2],[0.01,1],[44,1]]"));
}

TEST(ScreenDescription, DescribesAnAlertAboveTheScreenWithItsFocusedField) {
    SampleScreen screen;
    std::string chosen;
    screen.presentTextAlert(&chosen);
    const ScreenDescription description = ScreenDescription::describe(*screen.window, 1);
    // From here to the end of the test this variable hides the json type alias, so the alert below
    // is declared with auto.
    const json& json = description.json();

    ASSERT_EQ(json["layers"].size(), 1u);
    const auto& alert = json["layers"][0];
    EXPECT_EQ(alert["kind"], "alert");
    EXPECT_EQ(alert["title"], "New keyword");
    EXPECT_EQ(alert["message"], "Enter a keyword");
    ASSERT_EQ(alert["actions"].size(), 2u);
    EXPECT_EQ(alert["actions"][0]["id"], "alert:action:0");
    EXPECT_EQ(alert["actions"][0]["style"], "destructive");
    EXPECT_EQ(alert["actions"][1]["style"], "cancel");
    ASSERT_EQ(alert["fields"].size(), 1u);
    EXPECT_EQ(alert["fields"][0]["placeholder"], "Keyword");
    EXPECT_EQ(alert["fields"][0]["focused"], true);
    // The top-level "focus" repeats the id of the focused field, so a reader need not search the
    // layers for it.
    EXPECT_EQ(json["focus"], alert["fields"][0]["id"]);
    // One layer lies above the screen, so the top layer is 1.
    EXPECT_EQ(description.targets().topLayer(), 1);
}

TEST(ScreenDescription, ColoursFollowTheAppearance) {
    SampleScreen screen;
    // The first colour is for the light appearance and the second for the dark one. The bar gets
    // this colour once; after the trait change the same object resolves to blue without being set
    // again.
    const UIColor dynamic = UIColor::dynamicColor(UIColor(1, 0, 0), UIColor(0, 0, 1));
    screen.navigation->navigationBar()->setBarTintColor(dynamic);
    EXPECT_EQ(ScreenDescription::describe(*screen.window, 1).json()["screen"]["bar"]["barTint"],
              "rgba(255, 0, 0, 1)");
    screen.window->setTraitCollection(UITraitCollection(UIUserInterfaceStyle::Dark));
    const json dark = ScreenDescription::describe(*screen.window, 2).json();
    EXPECT_EQ(dark["appearance"], "dark");
    EXPECT_EQ(dark["screen"]["bar"]["barTint"], "rgba(0, 0, 255, 1)");
}

TEST(ScreenDescription, MalformedTextDoesNotBreakTheJson) {
    // The bytes ff and fe cannot occur in UTF-8, and nlohmann::json throws on them when it dumps
    // with its default settings. The text must therefore be repaired on its way to jsonText's
    // result.
    SampleScreen screen({{"Apps", {display::testing::SampleRow(std::string("Bad \xff\xfe name"))}}});
    const std::string text = display::jsonText(ScreenDescription::describe(*screen.window, 1).json());
    EXPECT_NE(text.find("Bad"), std::string::npos);
    // With exceptions turned off, parse returns a discarded value for bad JSON, so a failure shows
    // up as a failed check.
    EXPECT_FALSE(json::parse(text, nullptr, false).is_discarded());
}

TEST(CompactHeights, RunsOfEqualHeights) {
    using display::TableDescriber;
    EXPECT_EQ(TableDescriber::compactHeights({}), json::array());
    EXPECT_EQ(TableDescriber::compactHeights({44, 44, 44}), json::parse("[[44,3]]"));
    // Only neighbours are merged. The two heights of 44 at the ends stay separate runs, because
    // the order of the pairs gives the position of the rows.
    EXPECT_EQ(TableDescriber::compactHeights({44, 0.01, 0.01, 60, 44}),
              json::parse("[[44,1],[0.01,2],[60,1],[44,1]]"));
}

// A picker of many applications: the table asks for every height but only for the
// visible cells, and the description holds only those.
TEST(VirtualRows, TenThousandRowsDescribeOnlyTheVisibleCells) {
    SampleScreen screen(display::testing::manyRows(10000));
    const json table = tableOf(ScreenDescription::describe(*screen.window, 1).json());
    EXPECT_EQ(table["sections"][0]["rowCount"], 10000);
    EXPECT_EQ(table["sections"][0]["rowHeights"], json::parse("[[44,10000]]"));
    // A range is checked rather than an exact count. At 44 points a row, 15 to 25 cells cover 660
    // to 1100 points, about one screen and far from 10,000 rows.
    EXPECT_LE(table["cells"].size(), 25u);
    EXPECT_GE(table["cells"].size(), 15u);
    EXPECT_EQ(table["cells"][0]["text"]["text"], "App 0");
}

TEST(VirtualRows, ScrollingDescribesTheRowsAtTheOffset) {
    SampleScreen screen(display::testing::manyRows(10000));
    // With rows of 44 points, offset 220,000 is the top edge of row 5000.
    screen.list->table()->userScroll({0, 44.0 * 5000});
    const json table = tableOf(ScreenDescription::describe(*screen.window, 1).json());
    ASSERT_FALSE(table["cells"].empty());
    EXPECT_DOUBLE_EQ(table["offset"].get<double>(), 44.0 * 5000);
    const int first = table["cells"][0]["row"];
    // The first described cell may lie up to ten rows before the one at the offset, but not after
    // it, since that would leave a gap at the top.
    EXPECT_GE(first, 4990);
    EXPECT_LE(first, 5000);
}

TEST(VirtualRows, DescriptionSizeDoesNotGrowWithTheRowCount) {
    SampleScreen hundred(display::testing::manyRows(100));
    const auto small = display::jsonText(ScreenDescription::describe(*hundred.window, 1).json()).size();
    SampleScreen tenThousand(display::testing::manyRows(10000));
    const auto large = display::jsonText(ScreenDescription::describe(*tenThousand.window, 1).json()).size();
    // Only the digits of the counts and the content height differ.
    EXPECT_LT(large - small, 32u) << small << " bytes for 100 rows, " << large << " for 10,000";
}

} // namespace
