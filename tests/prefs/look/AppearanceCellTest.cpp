/*
 * Checks the row that lets a person pick one of several pictured styles: which options are marked
 * for a stored index, what a press stores and announces, and the layout and pictures behind it.
 * openRow builds a pane from a file with one row, marks reads the check marks back, and
 * storedStyle reads the domain file, so a test can follow a press from the option view to the
 * disk. The event recorder is shared, so tests that count events clear it once the pane is open.
 * The last test exercises UserDefaults without any cell.
 */
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Recorder.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/BundleImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIImpactFeedbackGenerator.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILongPressGestureRecognizer.h"
#include "platform/uikit/UIStackView.h"
#include "prefs/framework/AppearanceSelectionTableCell.h"
#include "prefs/framework/AppearanceTypeStackView.h"
#include "prefs/framework/UIColorHex.h"
#include "tests/prefs/PaneScreen.h"
#include "tests/prefs/look/LookPane.h"

#include <gtest/gtest.h>

using namespace prefs::testsupport;

namespace {

// The row's "defaults" key and the tests' own reads and writes use this same domain, so each side
// sees what the other stored.
constexpr const char* domain = "lan.kavor.velmo.look";
constexpr const char* notification = "lan.kavor.velmo/ReloadLook";

// A recogniser a test moves through its states one at a time.
class SteppedPress : public UILongPressGestureRecognizer {
public:
    // The handler is empty because the test passes the recogniser to buttonTapped itself.
    SteppedPress() : UILongPressGestureRecognizer([](UIGestureRecognizer&) {}) {}
    void enter(UIGestureRecognizerState state) { enterState(state); }
};

foundation::Dictionary option(const char* image, const char* text) {
    return {{"image", image}, {"text", text}};
}

class AppearanceCell : public LookPaneFixture {
public:
    // The first and third options are identical.
    std::shared_ptr<AppearanceSelectionTableCell> openRow(foundation::Dictionary row) {
        // These keys are set over whatever the caller passes, so a test supplies only extras such
        // as "PostNotification" or "tintColor"; a "key" or "options" of its own would be replaced.
        row.set("cell", "PSStaticTextCell");
        row.set("cellClass", "AppearanceSelectionTableCell");
        row.set("label", "Style");
        row.set("key", "style");
        row.set("defaults", domain);
        row.set("height", 170);
        // "Light" stands at positions 0 and 2 to show what duplicates do: an option's index is
        // that of the first equal entry, so the third view reports type 0, not 2.
        row.set("options",
                foundation::Array{option("appearance-light", "Light"), option("appearance-dark", "Dark"),
                                  option("appearance-light", "Light")});
        openFile({{"items", foundation::Array{row}}});
        return cellOf<AppearanceSelectionTableCell>(*pane, "Style");
    }
    // One entry per option, in display order, read from the buttons themselves and not from the
    // stored index.
    static std::vector<bool> marks(const AppearanceSelectionTableCell& cell) {
        std::vector<bool> chosen;
        for (const auto& view : cell.optionViews())
            chosen.push_back(view->checkmarkButton()->isSelected());
        return chosen;
    }
    // Counts everything since the last clear, so events caused by opening the pane are included
    // unless the test clears them first.
    static std::size_t recorded(std::string_view kind) {
        return foundation::Recorder::shared().eventsOfKind(kind).size();
    }
    // Reads the file and not UserDefaults, where a registered default could hide a missing key. An
    // absent key gives nullopt, which differs from a stored 0.
    std::optional<foundation::Value> storedStyle() const {
        auto file = device.domainFile(domain);
        const foundation::Value* value = file.dictionary.find("style");
        return value ? std::optional<foundation::Value>(*value) : std::nullopt;
    }
};

// With nothing stored the index counts as 0. The twin is marked too, because marking compares
// types and both have type 0.
TEST_F(AppearanceCell, WithNoStoredValueTheFirstOptionAndItsTwinAreMarked) {
    auto cell = openRow({{"PostNotification", notification}});
    ASSERT_NE(cell, nullptr);
    const auto options = cell->optionViews();
    ASSERT_EQ(options.size(), 3u);
    EXPECT_EQ(options[0]->type(), 0);
    EXPECT_EQ(options[1]->type(), 1);
    EXPECT_EQ(options[2]->type(), 0);
    EXPECT_EQ(marks(*cell), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(options[1]->captionLabel()->text(), "Dark");
}

TEST_F(AppearanceCell, AStoredIndexThatMatchesNoOptionMarksNone) {
    // The value is in the file before the row opens, since the marks are set from what is stored
    // then. 7 lies beyond the three options and is not clamped to the last.
    device.writeDomainFile(domain, {{"style", 7}});
    auto cell = openRow({});
    EXPECT_EQ(marks(*cell), (std::vector<bool>{false, false, false}));
    device.writeDomainFile(domain, {{"style", 1}});
    // The row is opened anew after the file changes, so this checks the reading at opening and not
    // a live update.
    EXPECT_EQ(marks(*openRow({})), (std::vector<bool>{false, true, false}));
}

TEST_F(AppearanceCell, APressStoresWritesPostsAndTapsAgainWhenRepeated) {
    // An unrelated key shows that storing the style merges into the file instead of replacing it.
    device.writeDomainFile(domain, {{"other", "kept"}});
    auto cell = openRow({{"PostNotification", notification}});
    const auto options = cell->optionViews();
    foundation::Recorder::shared().clear();

    options[1]->tapGestureRecognizer()->userPress();
    EXPECT_EQ(marks(*cell), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(storedStyle(), foundation::Value(1));
    EXPECT_EQ(device.domainFile(domain).dictionary.string("other"), "kept");
    EXPECT_EQ(recorded(foundation::Recorder::kindHaptic), 1u);
    EXPECT_EQ(recorded(foundation::Recorder::kindDarwinNotification), 1u);
    // At least one write is asked for, not an exact number, because only the stored result matters
    // here.
    EXPECT_GE(recorded(foundation::Recorder::kindFileWritten), 1u);
    EXPECT_EQ(options[1]->alpha(), 1.0);

    // Pressing the option that is already chosen leaves the value at 1 but still gives the tap and
    // posts again; there is no early exit for an unchanged choice.
    options[1]->tapGestureRecognizer()->userPress();
    EXPECT_EQ(storedStyle(), foundation::Value(1));
    EXPECT_EQ(recorded(foundation::Recorder::kindHaptic), 2u);
    const auto posts =
        foundation::Recorder::shared().eventsOfKind(foundation::Recorder::kindDarwinNotification);
    // This has to stop the test if a post is missing, since posts[1] is read next.
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[1].name, notification);

    // Pressing the twin of the first option marks both and stores the first index.
    options[2]->tapGestureRecognizer()->userPress();
    EXPECT_EQ(marks(*cell), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(storedStyle(), foundation::Value(0));
}

TEST_F(AppearanceCell, APressDimsWhileHeldAndOnlyTheReleaseChooses) {
    auto cell = openRow({});
    auto option = cell->optionViews()[1];
    SteppedPress press;
    foundation::Recorder::shared().clear();

    // The state is set first and then buttonTapped is called, because the handler decides what to
    // do from the recogniser's current state.
    press.enter(UIGestureRecognizerState::Began);
    option->buttonTapped(press);
    EXPECT_EQ(option->alpha(), 0.5);
    // Nothing is in the file at all, so neither the press so far nor the opening of the row has
    // written the default.
    EXPECT_EQ(storedStyle(), std::nullopt);
    // A finger that moves while held keeps the option dimmed and must not choose it.
    press.enter(UIGestureRecognizerState::Changed);
    option->buttonTapped(press);
    EXPECT_EQ(option->alpha(), 0.5);
    EXPECT_EQ(recorded(foundation::Recorder::kindHaptic), 0u);

    press.enter(UIGestureRecognizerState::Ended);
    option->buttonTapped(press);
    EXPECT_EQ(option->alpha(), 1.0);
    EXPECT_EQ(storedStyle(), foundation::Value(1));
    // Without "PostNotification" nothing is posted.
    EXPECT_EQ(recorded(foundation::Recorder::kindDarwinNotification), 0u);
}

TEST_F(AppearanceCell, TheChosenCheckmarkTakesTheRowTintTheOthersGrey) {
    struct Case {
        foundation::Dictionary row;
        UIColor chosen;
    };
    // A row without "tintColor" falls back to system blue; "#FF0000" becomes red with full alpha.
    for (const Case& check :
         {Case{{}, UIColor::systemBlueColor()}, Case{{{"tintColor", "#FF0000"}}, UIColor(1, 0, 0, 1)}}) {
        // The previous round stored index 1. Emptying the domain makes the first option the marked
        // one again, as the checks below expect.
        device.writeDomainFile(domain, {});
        auto options = openRow(check.row)->optionViews();
        EXPECT_EQ(options[0]->checkmarkButton()->tintColor(), check.chosen);
        EXPECT_EQ(options[1]->checkmarkButton()->tintColor(), UIColor::systemGrayColor());
        // After the press the two colours must swap: the new choice takes the tint and the old one
        // goes back to grey.
        options[1]->tapGestureRecognizer()->userPress();
        EXPECT_EQ(options[1]->checkmarkButton()->tintColor(), check.chosen);
        EXPECT_EQ(options[0]->checkmarkButton()->tintColor(), UIColor::systemGrayColor());
        // The pane is taken off the navigation stack before the next round opens its own.
        app.navigationController()->popViewControllerAnimated(false);
    }
}

TEST_F(AppearanceCell, HasTheFixedLayout) {
    auto cell = openRow({});
    // The height comes from the row's "height" key. The checks below are worked out from it, so a
    // wrong value ends the test here.
    ASSERT_EQ(cell->frame().size.height, 170);
    const auto& container = cell->containerStackView();
    EXPECT_EQ(container->axis(), UILayoutConstraintAxis::Horizontal);
    EXPECT_EQ(container->alignment(), UIStackViewAlignment::Center);
    EXPECT_EQ(container->distribution(), UIStackViewDistribution::EqualSpacing);
    EXPECT_EQ(container->spacing(), 60);
    EXPECT_EQ(container->frame().size.height, 170);
    // The container is centred: its left edge plus half its width must fall on the middle of the
    // cell.
    EXPECT_DOUBLE_EQ(container->frame().origin.x + container->frame().size.width / 2,
                     cell->bounds().size.width / 2);
    auto option = cell->optionViews()[0];
    EXPECT_EQ(option->axis(), UILayoutConstraintAxis::Vertical);
    EXPECT_EQ(option->spacing(), 8);
    EXPECT_EQ(option->frame().origin.y, 16);
    // The option keeps 16 points free above and below, so 170 - 32 = 138 are left.
    EXPECT_EQ(option->frame().size.height, 170 - 32);
    EXPECT_EQ(option->iconView()->frame().size.width, 60);
    EXPECT_EQ(option->iconView()->contentMode(), UIViewContentMode::ScaleAspectFit);
    EXPECT_EQ(option->captionLabel()->frame().size.height, 20);
    EXPECT_EQ(option->captionLabel()->font(), UIFont::systemFontOfSize(14));
    EXPECT_EQ(option->checkmarkButton()->frame().size, CGSize({22, 22}));
    EXPECT_EQ(option->checkmarkButton()->buttonType(), UIButtonType::Custom);
    // With no minimum duration the press begins on touch, which is what lets the option dim at
    // once.
    EXPECT_EQ(option->tapGestureRecognizer()->minimumPressDuration(), 0);
    EXPECT_EQ(option->feedbackGenerator().style(), UIImpactFeedbackStyle::Medium);
}

TEST_F(AppearanceCell, TheBundleShipsTheOptionAndCheckmarkPictures) {
    auto bundle = foundation::Bundle::atDevicePath("/Library/PreferenceBundles/VelmoPrefs.bundle");
    ASSERT_NE(bundle, nullptr);
    for (const char* name :
         {"appearance-light", "appearance-dark", "appearance-compact",
          AppearanceTypeStackView::uncheckedImageName, AppearanceTypeStackView::checkedImageName}) {
        SCOPED_TRACE(name);
        auto image = BundleImage::named(name, *bundle);
        ASSERT_NE(image, nullptr);
        // The pictures are stored at three pixels to the point, so the check mark's 22 by 22
        // points come from 66 by 66 pixels.
        EXPECT_EQ(image->scale(), 3);
    }
    EXPECT_EQ(BundleImage::named(AppearanceTypeStackView::checkedImageName, *bundle)->size(),
              CGSize({22, 22}));
    EXPECT_EQ(BundleImage::named("appearance-light", *bundle)->size(), CGSize({60, 104}));
    // A name from data never leaves the bundle.
    EXPECT_EQ(BundleImage::named("../VelmoPrefs.bundle/icon", *bundle), nullptr);
}

TEST(UserDefaultsSuite, ReadsTheFileEveryTimeAndWritesThroughOnlyItsKey) {
    TestDevice device;
    foundation::UserDefaults suite(domain);
    // The registered 0 serves only while the file has no value of its own.
    suite.registerDefaults({{"style", 0}});
    EXPECT_EQ(suite.integerForKey("style"), 0);

    // The file changes behind the suite's back and the next read must see it. The string "2" is
    // also converted to the integer 2.
    device.writeDomainFile(domain, {{"style", "2"}, {"other", "a"}});
    EXPECT_EQ(suite.integerForKey("style"), 2);
    // "other" turns from "a" to "b" just before the write. A suite that wrote back an earlier copy
    // of the file would restore "a".
    device.writeDomainFile(domain, {{"style", 2}, {"other", "b"}});
    ASSERT_TRUE(suite.setObject(3, "style").ok());
    EXPECT_TRUE(suite.synchronize());
    EXPECT_EQ(device.domainFile(domain).dictionary.string("other"), "b");
    EXPECT_EQ(suite.integerForKey("style"), 3);

    // A name that would lead out of the preferences folder gets no file path, and setting a value
    // reports failure.
    foundation::UserDefaults outside("../outside");
    EXPECT_FALSE(outside.setObject(1, "style").ok());
    EXPECT_EQ(outside.filePath(), std::nullopt);
}

} // namespace
